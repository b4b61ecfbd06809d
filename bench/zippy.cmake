# Packing and unpacking a page folder as a document container, against the desktop zip tools.
dorvo_benchmark(zippy_bench zippy_bench.cpp DEPS dorvo_framework)
