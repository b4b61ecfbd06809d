# The cloud-storage browser's listing order: 5,000 items sorted by each column.
dorvo_benchmark(cloud_browser_sort_bench cloud_browser_sort_bench.cpp DEPS dorvo_assetkit_skyvault)
