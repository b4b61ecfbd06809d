# A merge of two layers of 1,000 strokes each through the merge command (under 50 ms), and a 4000 x 3000
# JPEG photo placed into the photo layer: scaled, encoded, written and reloaded (under 1 s).
dorvo_benchmark(layer_commands_bench ${CMAKE_CURRENT_LIST_DIR}/layer_commands_bench.cpp DEPS dorvo_appmodel dorvo_host)
