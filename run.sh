#!/usr/bin/env bash
# Sets up, builds and runs TAVIK on Debian 12: installs the missing Debian packages of PACKAGES
# (when run as root), builds, and runs the demo or the tests. The terminal gets one line per stage;
# what apt, CMake and the compilers print goes to build/run-COMMAND.log.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev
          librnp-dev nlohmann-json3-dev zlib1g-dev libgmime-3.0-dev gnupg pinentry-tty
          rnp hyperfine time)

usage() {
    cat <<'EOF'
usage: ./run.sh COMMAND
  demo    set up, build, and run the host's demo on a throw-away key ring
  test    set up, build, and run every test: plain, AddressSanitizer+UBSan, ThreadSanitizer
          (the threaded tests), and the fuzzers for a bounded time
  build   set up and build the plain configuration only (build/plain)
Run as root, it installs the Debian packages it needs that are missing; what apt and the
builds print goes to build/run-COMMAND.log.
EOF
}

# The first line said of a stage, finished by stage_done or stage_failed.
stage_start() {
    printf '%s ... ' "$1"
    echo "== $1" >>"$log"
    stage_line=$(($(wc -l <"$log") + 1))
    stage_seconds=$SECONDS
}

stage_done() { echo "${1:-done} ($((SECONDS - stage_seconds)) s)"; }

# Names the log and shows the stage's last lines; the whole run then fails.
stage_failed() {
    echo "FAILED ($((SECONDS - stage_seconds)) s); the last lines of $log:"
    tail -n +"$stage_line" "$log" | tail -n 40
    exit 1
}

# stage TITLE COMMAND...: runs the command with its output in the log.
stage() {
    stage_start "$1"; shift
    if "$@" >>"$log" 2>&1; then stage_done; else stage_failed; fi
}

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || echo "$p"
    done
}

# Waits for another apt or dpkg run to end rather than failing at once on its lock.
install_packages() {
    apt-get -o DPkg::Lock::Timeout=600 update &&
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "$@"
}

ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages)
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing Debian packages: ${missing[*]}" >&2
        echo "install them as root: apt-get install ${missing[*]}" >&2
        exit 2
    fi
    stage "installing ${missing[*]}" install_packages "${missing[@]}"
}

configure_and_build() {
    local name=$1; shift
    cmake -S . -B "build/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIK_WERROR=ON "$@" &&
        cmake --build "build/$name"
}

# build NAME [cmake options...]: configures and builds build/NAME
build() {
    local name=$1; shift
    stage "build $name" configure_and_build "$name" "$@"
}

# The counts of ctest's summary.
test_counts() {
    local output=$1 total skipped
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' <<<"$output")
    skipped=$(grep -c ' (Skipped)$' <<<"$output" || true)
    echo "$((${total:-0} - skipped)) passed, $skipped skipped"
}

# ctest's line on a missing corpus, the first time only.
say_corpus_notice() {
    [ -n "${corpus_said:-}" ] && return
    grep '^corpus tests skipped: ' <<<"$1" | sed 's/^/  /' || true
    corpus_said=yes
}

# run_tests NAME [ctest options...]: the failing tests' output stays on the terminal.
run_tests() {
    local name=$1; shift
    stage_start "tests $name"
    local status=0 output
    ctest --test-dir "build/$name" --output-on-failure --timeout 600 -j "$(nproc)" "$@" >>"$log" 2>&1 || status=$?
    output=$(tail -n +"$stage_line" "$log")
    if [ $status -eq 0 ]; then
        stage_done "$(test_counts "$output")"
        say_corpus_notice "$output"
        return
    fi
    echo "FAILED ($((SECONDS - stage_seconds)) s); the failing tests' output (all of it in $log):"
    grep -Ev '^Internal ctest|^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(Passed|\*\*\*Skipped) +[0-9.]+ sec$' <<<"$output"
    exit 1
}

command=${1:-}
case "$command" in
    demo|test|build) ;;
    help|-h|--help) usage; exit 0 ;;
    "") usage >&2; exit 2 ;;
    *) echo "unknown command: $command" >&2; usage >&2; exit 2 ;;
esac

mkdir -p build
log=build/run-$command.log
: >"$log"
ensure_packages
build plain
case "$command" in
    demo)
        build/plain/bin/b2host demo
        ;;
    test)
        run_tests plain
        build asan -DTAVIK_SANITIZE=asan
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests asan
        build tsan -DTAVIK_SANITIZE=tsan
        TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" run_tests tsan -L threads
        if [ -x fuzz/run-fuzzers.sh ]; then
            build fuzz -DTAVIK_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
            stage "fuzzers" fuzz/run-fuzzers.sh build/fuzz
        fi
        echo "all tests passed ($((SECONDS / 60)) min $((SECONDS % 60)) s)"
        ;;
    build)
        echo "built: build/plain/bin/b2host"
        ;;
esac
