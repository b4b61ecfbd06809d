# The asset kit core: decoding a collection listing reply, and tasks with synchronous owner-thread steps
# through an eight-worker queue.
dorvo_benchmark(assetkit_core_bench assetkit_core_bench.cpp DEPS dorvo_assetkit_core)
