dorvo_benchmark(planarmap_exact_bench ${CMAKE_CURRENT_LIST_DIR}/planarmap_exact.cpp DEPS dorvo_planarmap)
