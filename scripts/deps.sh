# Sourced by the other scripts: installs the Debian packages the build, the
# programs and the tests need, when any is missing. The scripts run as the
# user; only the installation needs root: it runs directly for root, through
# sudo where there is sudo, and otherwise the script prints the one line to
# run as root and stops. Everything else the scripts make belongs to the user.
#
#   vimra_install_deps GROUP...   (GROUP: run, test, web)

# What building and running the workbench and vimra-run need.
VIMRA_PACKAGES_run=(
  g++ cmake ninja-build       # the build
  libsdl2-dev libpng-dev zlib1g-dev   # the window, screenshots, compressed fonts
  libeigen3-dev               # the fit of constants to measured data (headers alone; the browser build too)
  libgif-dev                  # vimra-run --gif: animated pictures of a run
  console-setup-linux         # the 8 x 8 font (Uni2-VGA8.psf.gz), read at run time
  hershey-fonts-data          # the stroked font, read at run time
)

# What the tests, the fuzz target and the benchmarks add.
VIMRA_PACKAGES_test=(
  xvfb xauth                  # the window tests on a machine without a display
  xdotool                     # typing into the window in the end-to-end test
  openbox                     # a window manager's Alt-F4 and close in the window tests
  x11-apps                    # xwd: photographing the window in the end-to-end test
  libgtest-dev                # the tests
  ghostscript                 # rendering a PostScript print in the hardcopy tests
  libbenchmark-dev            # the benchmarks
  time                        # /usr/bin/time: the largest memory of vimra-run in its benchmark
  clang libclang-rt-dev       # the fuzz target (libFuzzer)
  python3                     # the data files' generators, run by a test
)

# What the browser build, its tests and its benchmark add.
VIMRA_PACKAGES_web=(
  emscripten                  # the compiler (scripts/web)
  chromium                    # its tests, headless
  nodejs                      # its tests (puppeteer-core) and the Node benchmark
)

# apt-get, waiting for the package manager's lock: another installer or the
# automatic updates hold it for minutes on a freshly started machine.
# "apt-get update" does not wait for the lists' lock on every apt version,
# so a failure over a lock is tried again.
vimra_apt_get() {
  local log status tries=0
  log=$(mktemp)
  while :; do
    status=0
    "$@" -o DPkg::Lock::Timeout=600 2>"$log" || status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock\|Unable to lock' "$log" || [ "$tries" -ge 120 ]; then
      rm -f "$log"
      return "$status"
    fi
    tries=$((tries + 1))
    echo "Venter på at en anden installation slipper pakkesystemets lås ..." >&2
    sleep 5
  done
}

vimra_install_deps() {
  # A user's sudo in a user's checkout (sudo bash scripts/run) would leave
  # build/ and workspace/ to root, and the user could neither build nor save
  # afterwards. Root by itself (CI, a container) goes on.
  local owner
  owner=$(stat -c %U .)
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ] && [ "$owner" != root ]; then
    echo "Mappen tilhører $owner: kør scriptet som $owner, uden sudo (bash $0)." >&2
    echo "Kun installationen af manglende pakker beder om root, og den bruger selv sudo." >&2
    exit 1
  fi
  local missing=() group p
  for group in "$@"; do
    local -n packages="VIMRA_PACKAGES_$group"
    for p in "${packages[@]}"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    unset -n packages
    # npm comes with some builds of Node and is a package of its own in Debian.
    [ "$group" = web ] && ! command -v npm >/dev/null 2>&1 && missing+=(npm)
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Der mangler Debian-pakker: ${missing[*]}" >&2
      echo "Installér dem som root og kør så scriptet igen som dig selv:" >&2
      echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
    echo "Der mangler Debian-pakker; de installeres med sudo: ${missing[*]}" >&2
    root=(sudo)
  fi
  vimra_apt_get "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  vimra_apt_get "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
