# The X client that measures live ink, start time and memory in a real window from outside the process
# (scripts/measure-in-window.sh runs it under Xvfb). Built where the X11 and XTest headers are installed.
find_package(X11)
if(X11_FOUND AND X11_XTest_FOUND)
  add_executable(x_ink_probe ${CMAKE_CURRENT_LIST_DIR}/x_ink_probe.cpp)
  target_link_libraries(x_ink_probe PRIVATE X11::X11 X11::Xtst)
endif()
