#!/usr/bin/env bash
# Sets up, builds and runs TAVIK on Debian 12.
#   ./run.sh demo    the host's self-contained demo on a throw-away key ring
#   ./run.sh test    every test: plain, AddressSanitizer+UBSan, ThreadSanitizer, and the fuzzers
#   ./run.sh build   only the plain build (build/plain)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev
          librnp-dev nlohmann-json3-dev zlib1g-dev libgmime-3.0-dev gnupg pinentry-tty)

ensure_packages() {
    local missing=() p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing Debian packages: ${missing[*]}" >&2
        echo "install them as root: apt-get install ${missing[*]}" >&2
        exit 2
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# build NAME [cmake options...]: configures and builds build/NAME
build() {
    local name=$1; shift
    cmake -S . -B "build/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "build/$name"
}

run_tests() {
    local name=$1; shift
    echo "== tests: $name"
    ctest --test-dir "build/$name" --output-on-failure --timeout 600 -j "$(nproc)" "$@"
}

case "${1:-}" in
    demo)
        ensure_packages
        build plain
        build/plain/bin/b2host demo
        ;;
    test)
        ensure_packages
        build plain
        run_tests plain
        build asan -DTAVIK_SANITIZE=asan
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests asan
        build tsan -DTAVIK_SANITIZE=tsan
        TSAN_OPTIONS=halt_on_error=1 run_tests tsan -L threads
        if [ -x fuzz/run-fuzzers.sh ]; then
            build fuzz -DTAVIK_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
            fuzz/run-fuzzers.sh build/fuzz
        fi
        ;;
    build)
        ensure_packages
        build plain
        ;;
    *)
        sed -n '2,6p' "$0" >&2
        exit 2
        ;;
esac
