#!/usr/bin/env bash
# scripts/run and scripts/deps.sh in a scratch copy of the checkout, with the
# package manager, sudo, cmake and the workbench replaced by stubs that write
# down how they were called: only the installation may go to root, nothing
# in the checkout may belong to anyone but the user, a held lock is waited
# for, and a machine without a desktop is told how to get a window.
#
#   setup_scripts_test.sh SOURCE_DIR
# Run as root it plays the user as "nobody"; exit status 77 skips the test.
set -euo pipefail
source_dir=$(cd "$1" && pwd)

if [ "$(id -u)" -eq 0 ] && [ "${VIMRA_AS_USER:-}" != 1 ]; then
  if ! command -v setpriv >/dev/null || ! getent passwd nobody >/dev/null; then
    echo "SKIP: no unprivileged user to run as (setpriv and the user nobody are needed)"
    exit 77
  fi
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  chmod 755 "$scratch"
  # Root's own cases: installing directly, and refusing a user's checkout.
  status=0
  VIMRA_ROOT_CASES=1 VIMRA_SCRATCH="$scratch" VIMRA_AS_USER=1 bash "$0" "$source_dir" || status=1
  mkdir "$scratch/user"
  chown nobody "$scratch/user"
  setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups \
    env HOME="$scratch/user" TMPDIR="$scratch/user" VIMRA_SCRATCH="$scratch/user" VIMRA_AS_USER=1 \
    bash "$0" "$source_dir" || status=1
  exit "$status"
fi

scratch=${VIMRA_SCRATCH:-}
if [ -z "$scratch" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
fi
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Only the tools the scripts use, so that a sudo of the machine stays out of
# sight when the case has none.
tools="$scratch/tools"
mkdir -p "$tools"
for tool in bash env cat grep mktemp rm stat id dirname mkdir cp basename nproc find ls sh chmod; do
  ln -sf "$(command -v "$tool")" "$tools/$tool"
done

stub() {  # NAME BODY
  printf '#!/bin/bash\n%s\n' "$2" >"$stubs/$1"
  chmod +x "$stubs/$1"
}

# A scratch copy with fresh stubs; $1 says whether dpkg-query finds the
# packages ("installed") or finds none ("missing").
prepare() {
  copy="$scratch/copy-$RANDOM$RANDOM"
  stubs="$copy.stubs"
  log="$copy.log"
  mkdir -p "$copy" "$stubs"
  cp -r "$source_dir/scripts" "$source_dir/data" "$copy/"
  : >"$log"
  if [ "$1" = installed ]; then stub dpkg-query 'echo "install ok installed"'
  else stub dpkg-query 'exit 1'; fi
  stub apt-get "echo \"apt-get uid=\$(id -u) \$*\" >>'$log'
    if [ -e '$copy.locked' ]; then rm '$copy.locked'; echo 'E: Could not get lock /var/lib/apt/lists/lock' >&2; exit 100; fi"
  stub sudo "echo \"sudo \$1\" >>'$log'; exec \"\$@\""
  stub sleep "echo \"sleep \$*\" >>'$log'"
  stub cmake "echo \"cmake \$*\" >>'$log'
    if [ \"\$1\" = --build ]; then mkdir -p build/app
      printf '#!/bin/bash\necho \"vimra in \$(basename \"\$PWD\") \$*\" >>\"%s\"\n' '$log' >build/app/vimra
      chmod +x build/app/vimra; fi"
}

# Runs scripts/run in the copy; with_sudo or without_sudo.
run_script() {
  local path="$stubs:$tools"
  [ "$1" = with_sudo ] || rm -f "$stubs/sudo"
  shift
  status=0
  (cd "$copy" && env -i HOME="$HOME" TMPDIR="${TMPDIR:-/tmp}" PATH="$path" "$@" bash scripts/run --first) \
    >"$copy.out" 2>"$copy.err" || status=$?
}

owned_by_me() {
  local strangers
  strangers=$(find "$copy" ! -user "$(id -u)" | head -3)
  [ -z "$strangers" ] || fail "$2: not the user's: $strangers"
}

if [ -n "${VIMRA_ROOT_CASES:-}" ]; then
  prepare missing
  run_script without_sudo DISPLAY=:5
  [ "$status" -eq 0 ] || fail "root: scripts/run ended with $status: $(cat "$copy.err")"
  grep -q '^apt-get uid=0 update' "$log" && grep -q '^apt-get uid=0 install -y g++' "$log" ||
    fail "root: apt-get not run directly: $(cat "$log")"
  grep -q '^sudo' "$log" && fail "root: sudo used"

  # A user's sudo in the user's checkout is refused; root alone, as CI runs
  # in a checkout of any owner, goes on.
  prepare missing
  chown -R nobody "$copy"
  run_script without_sudo DISPLAY=:5 SUDO_USER=nobody
  [ "$status" -ne 0 ] && grep -q 'uden sudo' "$copy.err" || fail "sudo in a user's checkout: not refused"
  [ -s "$log" ] && fail "sudo in a user's checkout: went on: $(cat "$log")"
  [ -e "$copy/build" ] || [ -e "$copy/workspace" ] && fail "sudo in a user's checkout: made files"
  prepare missing
  chown -R nobody "$copy"
  run_script without_sudo DISPLAY=:5
  [ "$status" -eq 0 ] || fail "root in a checkout of another owner: ended with $status: $(cat "$copy.err")"
  exit "$((failures > 0))"
fi

[ "$(id -u)" -ne 0 ] || { echo "the user's cases must not run as root" >&2; exit 1; }

# The user with sudo: the installation goes through sudo and nothing else
# does; only the packages for building and running; the workbench starts.
prepare missing
touch "$copy.locked"
run_script with_sudo DISPLAY=:5
[ "$status" -eq 0 ] || fail "with sudo: scripts/run ended with $status: $(cat "$copy.err")"
[ "$(grep -c '^sudo' "$log")" -eq 3 ] || fail "with sudo: sudo not only for apt-get: $(cat "$log")"
grep -q '^sudo env$' "$log" || fail "with sudo: not through sudo: $(cat "$log")"
grep -q '^sleep' "$log" || fail "with sudo: the held lock was not waited for"
[ "$(grep -c '^apt-get uid=.* update' "$log")" -eq 2 ] || fail "with sudo: update not tried again after the lock"
install=$(grep '^apt-get uid=.* install' "$log" || true)
[[ "$install" == *libsdl2-dev* && "$install" != *xvfb* && "$install" != *libgtest-dev* &&
  "$install" == *DPkg::Lock::Timeout=* ]] ||
  fail "with sudo: scripts/run installs '$install'"
grep -q '^vimra in workspace --first' "$log" || fail "with sudo: the workbench did not start in workspace/"
[ -d "$copy/workspace/MODELLER" ] || fail "with sudo: no workspace"
owned_by_me "$copy" "with sudo"

# The user without sudo: the one line to run as root, and nothing made.
prepare missing
run_script without_sudo DISPLAY=:5
[ "$status" -ne 0 ] || fail "without sudo: scripts/run went on"
grep -q '^  apt-get update && apt-get install -y g++ ' "$copy.err" || fail "without sudo: no line for root: $(cat "$copy.err")"
[ -s "$log" ] && fail "without sudo: ran $(cat "$log")"
[ -e "$copy/build" ] || [ -e "$copy/workspace" ] && fail "without sudo: made files"

# No desktop: the programs are built, the workbench is not started, and the
# message says how to get a window.
prepare installed
run_script without_sudo
[ "$status" -ne 0 ] || fail "no desktop: exit status 0"
grep -q 'xvfb-run' "$copy.err" && grep -q 'VIMRA_KEYS' "$copy.err" || fail "no desktop: $(cat "$copy.err")"
grep -q '^vimra' "$log" && fail "no desktop: the workbench started"
grep -q '^apt-get' "$log" && fail "no desktop: installed what was there"
# Asked for headless, it starts.
prepare installed
run_script without_sudo VIMRA_DISPLAY=headless
[ "$status" -eq 0 ] && grep -q '^vimra in workspace' "$log" || fail "headless on request: did not start"

# The tests' group adds the tools the build for running does without.
prepare missing
status=0
(cd "$copy" && env -i HOME="$HOME" TMPDIR="${TMPDIR:-/tmp}" PATH="$stubs:$tools" \
  bash -c 'source scripts/deps.sh; vimra_install_deps run test') >/dev/null 2>&1 || status=$?
install=$(grep '^apt-get uid=.* install' "$log" || true)
[[ "$status" -eq 0 && "$install" == *libsdl2-dev* && "$install" == *xvfb* && "$install" == *libgtest-dev* &&
  "$install" == *clang* ]] || fail "run and test: installs '$install'"

[ "$failures" -eq 0 ] && echo "All set-up cases passed."
exit "$((failures > 0))"
