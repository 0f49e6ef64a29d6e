#!/bin/bash
# The Debian package as a new user meets it: unpacked into a temporary root, started from there
# under Xvfb with a window manager and an empty home, then closed the way a user closes it.
# Checks that the data folder is made with the three shipped files, that the cover page is the
# one in the data folder, that closing writes QMRD.ini there, and that nothing under the unpacked
# root changed. Then lintian on the package. Usage: test-package.sh <folder with the .deb>
set -u

deb=$(ls -t "$1"/veltrano_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    echo "no package in $1: run 'make deb' first"
    exit 77
fi

# Inside the X session: a window manager, the program, the checks that need it running.
if [ "${2:-}" = --inside ]; then
    root=$3 log=$4 port=$5
    openbox >/dev/null 2>&1 &
    "$root/usr/bin/veltrano" >"$log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null' EXIT
    wid=$(timeout 90 xdotool search --sync --onlyvisible --name '^Veltrano$' | head -n 1)
    [ -n "$wid" ] || { echo "FAIL: no window"; exit 1; }
    cover=
    for _ in $(seq 120); do
        # The web engine's debugging endpoint lists the page the browser pane shows.
        cover=$(curl -s --max-time 5 "http://127.0.0.1:$port/json/list" |
                grep -o '"url": *"file://[^"]*"' | grep -E '(封面|%E5%B0%81%E9%9D%A2)\.html')
        [ -n "$cover" ] && break
        sleep 0.5
    done
    echo "shown: $cover"
    case "$cover" in
    *"$HOME/.local/share/veltrano/"*) ;;
    *) echo "FAIL: the cover page from the data folder is not shown"; exit 1 ;;
    esac
    sleep 1
    xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
    for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the window did not close"
        kill "$pid"
        exit 1
    fi
    wait "$pid" || { echo "FAIL: exit status $?"; exit 1; }
    exit 0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
fail() { echo "FAIL: $*"; exit 1; }

dpkg-deb -x "$deb" "$root" || fail "cannot unpack $deb"
for f in usr/bin/veltrano usr/share/applications/org.veltrano.Veltrano.desktop \
         usr/share/metainfo/org.veltrano.Veltrano.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/org.veltrano.Veltrano.svg \
         usr/share/doc/veltrano/copyright usr/share/man/man1/veltrano.1.gz \
         usr/share/veltrano/浙江省高考填报志愿筛选数据信息.mdb usr/share/veltrano/封面.html \
         usr/share/veltrano/xxgkbg.png; do
    [ -s "$root/$f" ] || fail "$f missing from the package"
done
for size in 16 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/org.veltrano.Veltrano.png
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "icon $size is $dims"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6webenginecore6 || fail "no library dependencies computed"

desktop-file-validate "$root/usr/share/applications/org.veltrano.Veltrano.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.veltrano.Veltrano.metainfo.xml" || fail "metainfo"

snapshot() { (cd "$root" && find . -printf '%p %y %m %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
snapshot >"$tmp/before"

export HOME=$tmp/home
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME QT_QPA_PLATFORM
export QTWEBENGINE_REMOTE_DEBUGGING=$((20000 + $$ % 20000))
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$1" --inside "$root" "$tmp/program.log" \
    "$QTWEBENGINE_REMOTE_DEBUGGING" || { cat "$tmp/program.log"; fail "the program run"; }

data=$HOME/.local/share/veltrano
for f in 浙江省高考填报志愿筛选数据信息.mdb 封面.html xxgkbg.png; do
    cmp -s "$data/$f" "$root/usr/share/veltrano/$f" || fail "$f not copied to the data folder"
done
[ -s "$data/QMRD.ini" ] || fail "QMRD.ini not written in the data folder"
grep -q '^YWidth=' "$data/QMRD.ini" || fail "QMRD.ini holds no window bounds: $(cat "$data/QMRD.ini")"
snapshot >"$tmp/after"
diff "$tmp/before" "$tmp/after" || fail "the program changed files under the unpacked root"

# Lintian: errors fail; the warnings left are explained in the README.
lintian --fail-on error "$deb" || fail "lintian"
echo "package ok: $deb"
