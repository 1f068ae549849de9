# Shared by the scripts: install what is missing, as root or through sudo.

# ensure_packages PKG... : apt-get install the Debian packages not yet installed.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The packages every build needs.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libwxgtk3.2-dev zip)
# What the fuzzing needs besides: clang, its libFuzzer and its sanitizers.
FUZZ_PACKAGES=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
# What the window tests need besides.
GUI_TEST_PACKAGES=(xvfb xauth xfonts-base fonts-dejavu-core)
# The format check, the benchmarks and the fuzz harnesses (clang), which the
# tests build so that they cannot rot.
CHECK_PACKAGES=(clang-format-14 libbenchmark-dev clang-14 libfuzzer-14-dev libclang-rt-14-dev)
