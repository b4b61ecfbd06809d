# Planarizing N random overlapping freehand-stroke outlines (about 80 cubics each) through the
# facade, boundaries included: 1,000 outlines should take under 1 s.
dorvo_benchmark(planarmap_facade_bench ${CMAKE_CURRENT_LIST_DIR}/planarmap_facade.cpp DEPS dorvo_planarmap)
