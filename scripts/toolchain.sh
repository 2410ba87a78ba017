# Sourced by scripts/run and scripts/test: the compiler and the flags of the
# program users run, which the tests' builds share so that what is tested is
# what is run.
#
# clang: it compiles this code base in 40 to 45 % of g++'s time (36 sources
# picked at random, compiled one at a time on one core: with AddressSanitizer
# at -O0 68 s against 168 s, with ThreadSanitizer at -O2 44 s against 99 s).
# That is what keeps CI's sanitizer builds within its time on two cores.
# CC and CXX set by the caller still choose another compiler. Given to CMake
# by their whole path, a build folder made with another compiler is made
# again instead of keeping the compiler it cached.
CC=$(command -v "${CC:-clang}") CXX=$(command -v "${CXX:-clang++}")
export CC CXX
corvane_compilers=(-DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX")

# Optimised and hardened as Debian builds its packages.
corvane_optimise="-O2"
corvane_harden="-fstack-protector-strong -D_FORTIFY_SOURCE=2"

# -g1 (clang: -gline-tables-only) keeps the file and line of every frame in
# the sanitizers' reports and in a crash's backtrace; full debug information
# only doubled the objects and the link time.
corvane_debug_info=-g1
if [[ "$CXX" == *clang* ]]; then corvane_debug_info=-gline-tables-only; fi
