#!/usr/bin/env bash
# Builds the fuzz entry points with clang and libFuzzer and runs each for a
# bounded time over its seed corpus: the kept inputs, the seeds in
# fuzz/seeds and the shipped files of content/ that it reads.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#   make fuzz FUZZ_SECONDS=600 FUZZ_TARGETS="xml_sax context_data"
#
# An input that crashes is written into fuzz/regressions/<target>/; commit it
# with its fix, and the test suite replays it from then on. New inputs the
# fuzzer finds interesting stay in build/fuzz/corpus/<target> and make the
# next run start further on.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
# Every fuzz/<target>_fuzz.cpp is a target (fuzz/CMakeLists.txt names what it
# links); one that makes its input's CRC or checksum right also has a raw
# variant, <target>_raw, which leaves it as it is.
mapfile -t all < <({ ls fuzz/*_fuzz.cpp | sed 's|^fuzz/||; s|_fuzz\.cpp$||'
                     grep -l NRV_FUZZ_RAW fuzz/*_fuzz.cpp | sed 's|^fuzz/||; s|_fuzz\.cpp$|_raw|'; } | sort)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

bash scripts/install-deps.sh
fuzz_packages=(clang libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNRV_SANITIZE=address \
  -DNRV_FUZZ=ON -DBUILD_TESTING=OFF -DNRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target $(printf '%s_fuzzer ' "${targets[@]}")

versioned="content/NAND Flash/sys/V_VERSION/KX3Applications"
# Copies files into a corpus folder, each with an optional prefix (the entry
# point's steering bytes) in front of its content.
add_seeds() {
  local corpus=$1 prefix=$2
  shift 2
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    { printf '%b' "$prefix"; cat "$f"; } >"$corpus/content-$(printf '%b' "$prefix" | od -An -tx1 | tr -d ' \n')-$(basename "$f" | tr ' ' '_')"
  done
}

status=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  regressions=fuzz/regressions/$t
  mkdir -p "$corpus" "$regressions"
  # A raw variant reads the same inputs as its entry point.
  source=$t
  [ ! -f "fuzz/${t}_fuzz.cpp" ] && source=${t%_raw}
  seeds=$source
  # The reader alone reads the files of the whole import.
  [ "$source" = taskdata_reader ] && seeds=taskdata_import
  [ -d "fuzz/seeds/$seeds" ] && cp -f fuzz/seeds/"$seeds"/* "$corpus"/ 2>/dev/null || true
  cp -f "$regressions"/* "$corpus"/ 2>/dev/null || true
  case $source in
    xml_sax) mapfile -t files < <(find content -name '*.xml'); add_seeds "$corpus" '' "${files[@]}" ;;
    pattern_reader)
      mapfile -t files < <(find content -name '*.xml')
      add_seeds "$corpus" '\x01UnitSystem/UnitTypes/UnitType[@domainID='"'"'utLength'"'"']\n' "${files[@]}" ;;
    settings_file) mapfile -t files < <(find content -name '*.sdm'); add_seeds "$corpus" '' "${files[@]}" ;;
    unit_system)
      add_seeds "$corpus" '\x00' "$versioned/UnitSystemBase.xml"
      add_seeds "$corpus" '\x01' "$versioned"/UnitSystem.??.xml ;;
    representation_system)
      add_seeds "$corpus" '\x00' "$versioned/RepresentationSystemBase.xml"
      add_seeds "$corpus" '\x01' "$versioned"/RepresentationSystem.??.xml ;;
  esac
  # An entry point may ask for flags of its own (after the common ones, so
  # that they win) in a line "// libFuzzer flags: ...".
  read -r -a flags < <(sed -n 's|^// libFuzzer flags: ||p' "fuzz/${source}_fuzz.cpp"; echo)
  echo "== $t: ${seconds}s over $(ls "$corpus" | wc -l) inputs"
  if ! "$build/fuzz/${t}_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
      -rss_limit_mb=4096 -print_final_stats=1 "${flags[@]}" -artifact_prefix="$regressions/" 2>"$build/$t.log"; then
    echo "!! $t found a failing input (see $build/$t.log):"
    ls -t "$regressions" | head -3 | sed "s|^|   $regressions/|"
    status=1
  fi
  tail -n 12 "$build/$t.log" | grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' || true
done
exit $status
