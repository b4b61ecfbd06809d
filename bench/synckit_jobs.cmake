# Synchronisation jobs of the kit over two local trees: nothing to do over 5,000 files (under 1 s), and a
# first job copying 500 files of 100 KiB (under 3 s).
dorvo_benchmark(synckit_jobs_bench synckit_jobs_bench.cpp DEPS dorvo_synckit)
