# Readers of outside data on inputs built to be slow: XML text full of entity references, and long binary
# property-list arrays.
dorvo_benchmark(readers_bench readers_bench.cpp DEPS dorvo_framework dorvo_foundation)
