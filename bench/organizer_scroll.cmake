dorvo_benchmark(organizer_scroll_bench ${CMAKE_CURRENT_LIST_DIR}/organizer_scroll_bench.cpp
  DEPS dorvo_framework dorvo_host)
