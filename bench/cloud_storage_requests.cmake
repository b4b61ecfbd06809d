# The cloud-storage client against its loopback double (served from a child process): a paged member
# listing, and a large download to file.
dorvo_benchmark(cloud_storage_requests_bench cloud_storage_requests_bench.cpp DEPS dorvo_assetkit_core dorvo_test_services)
