# Sourced by the other scripts: installs the Debian packages the build, the
# programs and the tests need, when any is missing. Installing needs root;
# without it the script says what to run and stops.

VIMRA_PACKAGES=(
  g++ cmake ninja-build       # the build
  libsdl2-dev libpng-dev zlib1g-dev   # the window, screenshots, compressed fonts
  console-setup-linux         # the 8 x 8 font (Uni2-VGA8.psf.gz), read at run time
  hershey-fonts-data          # the stroked font, read at run time
  xvfb xauth                  # the window tests on a machine without a display
  xdotool                     # typing into the window in the end-to-end test
  x11-apps                    # xwd: photographing the window in the end-to-end test
  libgtest-dev                # the tests
  ghostscript                 # rendering a PostScript print in the hardcopy tests
  libbenchmark-dev            # the benchmarks
  time                        # /usr/bin/time: the largest memory of vimra-run in its benchmark
  clang libclang-rt-dev       # the fuzz target (libFuzzer)
)

vimra_install_deps() {
  local missing=()
  for p in "${VIMRA_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root first:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
}
