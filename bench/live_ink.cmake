# Live ink through the real desktop host, offscreen: a pointer event to the frame whose pixels show it
# (median, 99th percentile, worst) with a page of 5,000 strokes open, the last segment after release the
# same; main-thread wake-ups and processor time while idle; resident memory at start, idle on an empty
# page and after 500 strokes.
dorvo_benchmark(live_ink_bench ${CMAKE_CURRENT_LIST_DIR}/live_ink_bench.cpp DEPS dorvo_appmodel dorvo_host)
