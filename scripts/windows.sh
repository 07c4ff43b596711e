#!/usr/bin/env bash
# The Windows check: builds VnFilter_DGN.dll and the host program winhost.exe with
# mingw-w64, and under Wine, in a fresh prefix of its own: registers the module with
# regsvr32, checks the keys of its three classes and the host's filter list, loads the
# showcase design through the module into the host engine and compares what the host
# received with what `dgnhost tree --primitives` prints for it on this system's stand-in,
# then unregisters the module and checks that its keys are gone (and "CLSID" itself kept).
# Everything goes to build-mingw/ (the prefix to build-mingw/wine-prefix) and build/ (the
# stand-in's side).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

# --- What the check needs -----------------------------------------------------------------
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
need=()
for pkg in g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64; do
    have "$pkg" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        "${need[@]}" >/dev/null
fi

# --- Both builds --------------------------------------------------------------------------
# The stand-in's side in the test command's normal configuration.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DDGN_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target dgnhost showcase
cmake -S . -B build-mingw -G Ninja -DCMAKE_BUILD_TYPE=Release \
    --toolchain cmake/mingw-w64-x86_64.cmake -DDGN_WERROR=ON >/dev/null
cmake --build build-mingw -j "$jobs" --target VnFilter_DGN winhost

out=$root/build-mingw/check
rm -rf "$out"
mkdir -p "$out"

# --- A fresh prefix, headless -------------------------------------------------------------
export WINEPREFIX=$root/build-mingw/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# The null graphics driver, in place before the first wineserver reads the registry: no
# window needs a display, and nothing waits for one.
cat >"$WINEPREFIX/user.reg" <<'EOF'
WINE REGISTRY Version 2
;; All keys relative to \\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\Wine\\Drivers]
"Graphics"="null"
EOF
log=$out/wine.log
wineboot -i >>"$log" 2>&1
wineserver -w

fail() {
    echo "windows.sh: $*" >&2
    wineserver -k >/dev/null 2>&1 || true
    exit 1
}
winpath() { winepath -w "$1" 2>>"$log"; }
# reg query's output without carriage returns; its status is kept.
reg_query() { wine reg query "$@" 2>>"$log" | tr -d '\r'; }

dll=$(winpath "$root/build-mingw/filter/VnFilter_DGN.dll")
filters='HKLM\Software\Marvolt\VnFilters'
classes=(
    '{5E5A7D21-AE2D-42CC-ABD4-E585C6B0EBD6} VnFilter_DGN.VnFilterDGN'
    '{C6AF975E-C5E4-4968-97AE-30021A4ED9EE} VnFilter_DGN.VnSetupDGN'
    '{5B0D8E21-7C4A-4F13-9E62-1AD4378C05B1} VnFilter_DGN.VnFilterSaveDGN'
)

# --- Registration ---------------------------------------------------------------------------
wine regsvr32 /s "$dll" >>"$log" 2>&1 || fail "regsvr32 could not register $dll"
for entry in "${classes[@]}"; do
    read -r clsid progid <<<"$entry"
    reg_query "HKCR\\CLSID\\$clsid\\InprocServer32" /ve | grep -qF "$dll" ||
        fail "$progid: InprocServer32 does not name the module"
    reg_query "HKCR\\CLSID\\$clsid\\InprocServer32" /v ThreadingModel | grep -q Apartment ||
        fail "$progid: not apartment-threaded"
    reg_query "HKCR\\$progid\\CLSID" /ve | grep -qF "$clsid" || fail "$progid: no CLSID"
done
expect_value() { # key name value
    reg_query "$1" /v "$2" | grep -qE "^ +$2 +REG_[A-Z_]+ +$3\$" || fail "$1: $2 is not $3"
}
expect_value "$filters\\VnFilterDGN" ProgID VnFilter_DGN.VnFilterDGN
expect_value "$filters\\VnFilterDGN" Extension '\*\.DGN'
expect_value "$filters\\VnFilterDGN" Version 2.1.0.7
expect_value "$filters\\VnFilterDGN" Setup 0x1
expect_value "$filters\\VnFilterSaveDGN" ProgID VnFilter_DGN.VnFilterSaveDGN
expect_value "$filters\\VnFilterSaveDGN" SaveExtension DGN
expect_value "$filters\\VnFilterSaveDGN" Version 2.1.0.7
expect_value "$filters\\VnFilterSaveDGN" StorageType 0x1
reg_query 'HKCR\TypeLib\{8C2E4B17-5A3D-4F0E-B6C9-2D71E04A9F58}\1.0' /ve |
    grep -q "VnFilter_DGN 1.0 Type Library" || fail "the type library is not registered"
echo "windows.sh: registered; the three classes, the filter list and the type library are there"

# --- A design loaded by both builds ---------------------------------------------------------
# The showcase, and the shared samples when they are there. The document's "Original URL"
# is the design's path, which on the platform starts with the drive Wine gives it.
designs=(build/showcase/showcase.dgn)
for sample in ../shared/samples/smalltest-2d.dgn ../shared/samples/truss-2d.dgn; do
    [ -f "$sample" ] && designs+=("$sample")
done
for design in "${designs[@]}"; do
    name=$(basename "$design" .dgn)
    # Both hosts put the path they are given as the "Original URL", so both get one path:
    # the design's real one (through a symbolic link, as ../shared may be, a file has more).
    path=$(realpath "$design")
    build/tools/dgnhost/dgnhost tree --primitives -q "$path" >"$out/$name.dgnhost.txt" ||
        fail "$name: dgnhost could not load it"
    wine build-mingw/tools/winhost/winhost.exe "$(winpath "$path")" \
        2>>"$log" | sed -E 's/^( *@"Original URL" \(0\) = BSTR ")[A-Za-z]:/\1/' \
        >"$out/$name.windows.txt" || fail "$name: the load under Wine failed"
    diff -u "$out/$name.dgnhost.txt" "$out/$name.windows.txt" >"$out/$name.diff" ||
        fail "$name: the host received other calls under Wine ($out/$name.diff)"
    echo "windows.sh: $name: the same $(wc -l <"$out/$name.windows.txt") lines from dgnhost and under Wine"
done

# --- Unregistration -------------------------------------------------------------------------
wine regsvr32 /u /s "$dll" >>"$log" 2>&1 || fail "regsvr32 /u could not unregister $dll"
for entry in "${classes[@]}"; do
    read -r clsid progid <<<"$entry"
    reg_query "HKCR\\CLSID\\$clsid" >/dev/null && fail "$progid: its class key is still there"
    reg_query "HKCR\\$progid" >/dev/null && fail "$progid: its ProgID is still there"
done
for filter in VnFilterDGN VnFilterSaveDGN; do
    reg_query "$filters\\$filter" >/dev/null && fail "$filter is still in the filter list"
done
reg_query 'HKCR\CLSID' /ve >/dev/null || fail '"CLSID" itself is gone'
echo "windows.sh: unregistered; the module's keys are gone, CLSID is kept"
wineserver -k >/dev/null 2>&1 || true
