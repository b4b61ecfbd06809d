# The cloud account's id cache: filling it from an index of 20,000 items, and resolving a six-level path.
dorvo_benchmark(cloud_id_cache_bench cloud_id_cache_bench.cpp DEPS dorvo_sync)
