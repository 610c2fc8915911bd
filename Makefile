# make run   install what is missing, build, open the benchmark window
# make test  install what is missing, build, run every test through CTest
# make valgrind       one complete headless run under memcheck, its summary
# make test-sanitize  every test again under AddressSanitizer and UBSan
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test valgrind test-sanitize regen-polygons clean

all: build

deps:
	@sh scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null

# cmake --build runs a make of its own: without --no-print-directory each
# of its nested makes announces entering and leaving the build folder.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

# Builds only the two programs it runs, quietly: one line, and the build's
# own output only when it fails (kept in $(BUILD_DIR)/run-build.log).
run: configure
	@sh scripts/build-quiet.sh $(BUILD_DIR) $(JOBS) agg_perf_test agg_perf_report
	@sh scripts/run.sh $(BUILD_DIR)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The memcheck test alone (make test runs it too), with valgrind's own
# summary of errors and leaks; the whole output stays in valgrind.log.
valgrind: build
	@status=0; ctest --test-dir $(BUILD_DIR) -L valgrind -V >$(BUILD_DIR)/valgrind.log 2>&1 || status=$$?; \
	  grep -E '==[0-9]+== +(ERROR SUMMARY|in use at exit|total heap usage|definitely|indirectly|All heap)|tests passed|Failed' $(BUILD_DIR)/valgrind.log; \
	  exit $$status

# Every test again, built with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer, in its own build folder. The SVG loader's fuzz
# target is left out: it is built with both sanitizers anyway, and make test
# runs it.
test-sanitize: deps
	@cmake -S . -B $(BUILD_DIR)-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAGG_PERF_SANITIZE=ON -DAGG_PERF_BUILD_BENCH=OFF -DAGG_PERF_FUZZ_CXX= >/dev/null
	@cmake --build $(BUILD_DIR)-sanitize -j $(JOBS) -- --no-print-directory
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD_DIR)-sanitize --output-on-failure -j $(JOBS)

# Rewrites polygons/polygon_{1,2,3}_points.cpp from tools/gen_polygons.py;
# the result is byte for byte the committed files.
regen-polygons:
	@sh scripts/regen-polygons.sh

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-sanitize
