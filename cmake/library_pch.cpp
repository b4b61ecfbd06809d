// The owner of the libraries' precompiled header (cmake/DorvoHelpers.cmake); it compiles nothing else.
