# Area offsets of fitted freehand strokes through the drawing core's figure offset, beside GEOS's buffer of the
# same outlines (GEOS serves only as this yardstick).
find_package(GEOS CONFIG REQUIRED)
dorvo_benchmark(figure_offset_bench ${CMAKE_CURRENT_LIST_DIR}/figure_offset_bench.cpp DEPS dorvo_sketch GEOS::geos_c)
