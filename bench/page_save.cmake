# Saving an open page into its package: a changed page of 5,000 strokes (thumbnails, page.xml,
# swatch file, drawing file, commit) under 400 ms; an unchanged page under 5 ms.
dorvo_benchmark(page_save_bench ${CMAKE_CURRENT_LIST_DIR}/page_save_bench.cpp DEPS dorvo_appmodel)
