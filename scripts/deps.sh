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
  clang libclang-rt-dev       # the fuzz target (libFuzzer)
)

# The browser build's, asked for by vimra_install_deps web.
VIMRA_WEB_PACKAGES=(
  emscripten                  # the compiler (scripts/web)
  chromium                    # its tests, headless
  nodejs                      # its tests (puppeteer-core) and the Node benchmark
)

vimra_install_deps() {
  local missing=()
  local wanted=("${VIMRA_PACKAGES[@]}")
  [ "${1:-}" = web ] && wanted+=("${VIMRA_WEB_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # npm comes with some builds of Node and is a package of its own in Debian.
  [ "${1:-}" = web ] && ! command -v npm >/dev/null 2>&1 && missing+=(npm)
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
