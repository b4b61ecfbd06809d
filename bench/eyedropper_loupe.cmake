# The eyedropper loupe moved 1,000 times over a 2048 × 1536 drawing (the magnified square cropped, the
# colour sampled, the ring drawn again): under 1 ms a move. Opening the colour capture screen over that
# drawing (its snapshot cropped to the markers area, the capture queued): under 50 ms of the main thread.
dorvo_benchmark(eyedropper_loupe_bench ${CMAKE_CURRENT_LIST_DIR}/eyedropper_loupe_bench.cpp DEPS dorvo_framework dorvo_host)
