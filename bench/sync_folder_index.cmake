# Listing a folder of 500 documents through the synchronised folder index.
dorvo_benchmark(sync_folder_index_bench sync_folder_index_bench.cpp DEPS dorvo_framework)
