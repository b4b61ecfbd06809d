# The RGB tab's red marker dragged through 100 steps, each reported, echoed, its two other strips painted
# again and the window composited: under 4 ms a step.
dorvo_benchmark(color_sliders_bench ${CMAKE_CURRENT_LIST_DIR}/color_sliders_bench.cpp DEPS dorvo_framework dorvo_host)
