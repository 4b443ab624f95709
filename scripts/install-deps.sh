#!/usr/bin/env bash
# Installs on Debian 12 what building and running the program need ("run",
# what `make run` calls) or, in addition, what the tests, the benchmarks and
# the docs' examples need ("test", the default, what `make test` calls).
# Does nothing when everything is present already.
#   scripts/install-deps.sh [run|test]
set -euo pipefail

set_name=${1:-test}
case "$set_name" in
  run|test) ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

# Building and running the program and the debug-command shell.
run_packages=(
  g++ cmake ninja-build make pkg-config git ccache
  libsqlite3-dev libhpdf-dev libsdl2-dev libfreetype-dev fonts-liberation2
  libgeographiclib-dev libboost-dev
  fonts-urw-base35    # the PDF reports' code-page font, copied into the generated content
)

# The tests, the benchmarks and the runnable examples of the docs.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev libxml2-utils python3 python3-pil libpng-dev
  qpdf poppler-utils  # the PDF report tests check and read the reports (docs/documentation.md)
  sox
  lld  # links the test programs in half the time of the default linker
  clang libclang-rt-14-dev  # make test compiles with clang; its sanitizers' run-times
  binutils srecord  # the controller reprogramming tests make and read back HEX and S-record images
  socat  # the pseudo-terminal pair that plays a recorded NMEA log (docs/guidance.md)
  clang-format  # scripts/format-check.sh holds a change to .clang-format
)

packages=("${run_packages[@]}")
if [ "$set_name" = test ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$set_name" = test ] || exit 0

# The isoxml package, an independent ISO 11783-10 reader the task data tests
# compare against; outside the tree, where those tests look for it.
isoxml_dir="$HOME/.local/share/nrv-reference"
if [ ! -f "$isoxml_dir/node_modules/isoxml/package.json" ]; then
  if ! command -v npm >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
  fi
  mkdir -p "$isoxml_dir"
  npm install --no-audit --no-fund --prefix "$isoxml_dir" isoxml@1.11.2
fi
