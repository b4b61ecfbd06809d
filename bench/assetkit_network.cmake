# The picker's cloud model: the layer list of a layered file.
dorvo_benchmark(assetkit_network_bench assetkit_network_bench.cpp DEPS dorvo_assetkit_network)
