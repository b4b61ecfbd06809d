# The application's main road: a launch to the organizer's first frame with 500 documents (under 1.5 s),
# and a tap on a page of 5,000 strokes to the drawing screen's first complete frame (under 500 ms).
dorvo_benchmark(app_launch_bench ${CMAKE_CURRENT_LIST_DIR}/app_launch_bench.cpp DEPS dorvo_appmodel dorvo_host)
