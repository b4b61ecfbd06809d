# The picker's blocking download into a file: speed and memory.
dorvo_benchmark(picker_download_bench picker_download_bench.cpp DEPS dorvo_assetkit_network dorvo_test_http_server)
