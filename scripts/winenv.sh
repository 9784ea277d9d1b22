# Wine test environment shared by the tests, the benchmarks and the run command.
# Source it, then call: winenv_up [WIDTHxHEIGHT]   (default 1920x1080)
#
# Each screen size (and DPI, TAVELO_WINE_DPI, and name, TAVELO_WINE_ENV) gets
# its own prefix, Xvfb display and warm wineserver under $TAVELO_WINE_ROOT, so
# placement tests can choose their screen and suites can run side by side. A
# warm machine repeats no slow step. winenv_down stops the wineservers and
# displays; winenv_alive lists those that run.

TAVELO_REPO=${TAVELO_REPO:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
TAVELO_WINE_ROOT=${TAVELO_WINE_ROOT:-$TAVELO_REPO/build/wine}

# Wine's WinINet uses a proxy even for 127.0.0.1 and ignores no_proxy.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ftp_proxy FTP_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

winenv_locale() {
    # Wine needs a UTF-8 locale to create files with non-ASCII names.
    # TAVELO_CODEPAGE=936 runs with the Chinese ANSI code page.
    if [ "${TAVELO_CODEPAGE:-}" = 936 ]; then
        local dir="$TAVELO_WINE_ROOT/locale"
        if [ ! -d "$dir/zh_CN.UTF-8" ]; then
            mkdir -p "$dir"
            localedef -i zh_CN -f UTF-8 "$dir/zh_CN.UTF-8" >/dev/null 2>&1 || true
        fi
        # (bash itself cannot load a locale from LOCPATH and would warn; Wine can)
        { export LOCPATH="$dir" LC_ALL=zh_CN.UTF-8; } 2>/dev/null
    else
        export LC_ALL=C.UTF-8
        unset LOCPATH
    fi
}

# Chinese glyphs for the faces the windows ask for: Wine has neither SimSun
# nor Arial Black, and links no CJK font to the faces it substitutes.
winenv_fonts() {
    local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' face
    for face in 宋体 SimSun 'Arial Black'; do
        wine reg add "$key" /v "$face" /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 || return 1
    done
}

# Wine's Marlett (package fonts-wine) draws the caption buttons' glyphs: ×
# rather than "r". This Wine does not load it from its data folder; from the
# prefix's Fonts it does. (Wine's Tahoma stays out: it has no Chinese glyphs,
# and captions in it would show boxes.)
winenv_wine_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    [ -f /usr/share/wine/fonts/marlett.ttf ] || return 1
    mkdir -p "$fonts" && cp -f /usr/share/wine/fonts/marlett.ttf "$fonts/"
}

# The first display number from n on that no X server holds.
winenv_free_display() {
    local n
    for n in $(seq "${1:-91}" 199); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            echo "$n"
            return 0
        fi
    done
    return 1
}

# Live: the recorded Xvfb still runs and answers.
winenv_display_alive() {
    local dir=$1 n pid
    [ -f "$dir/display" ] || return 1
    read -r n pid <"$dir/display"
    kill -0 "$pid" 2>/dev/null && xdpyinfo -display ":$n" >/dev/null 2>&1
}

winenv_display_up() {
    local size=$1 dir=$2 n pid from=91 i
    if winenv_display_alive "$dir"; then
        read -r n pid <"$dir/display"
        export DISPLAY=":$n"
        return 0
    fi
    # Another checkout may take the same free number at the same moment: the
    # display is ours once the X lock names our Xvfb; otherwise try the next.
    while n=$(winenv_free_display "$from"); do
        # The display outlives the caller: it must not keep the caller's other
        # descriptors (a pipe, or a lock the caller holds) open.
        setsid Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -ac </dev/null >"$dir/xvfb.log" 2>&1 \
            3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- &
        pid=$!
        for i in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            if [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock")" = "$pid" ] &&
                xdpyinfo -display ":$n" >/dev/null 2>&1; then
                echo "$n $pid" >"$dir/display"
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.05
        done
        kill "$pid" 2>/dev/null
        from=$((n + 1))
    done
    echo "winenv: no free X display" >&2
    return 1
}

# The wineserver of a prefix: Wine runs it in a folder named after the
# prefix's device and inode (server-DEV-INODE, in hex).
winenv_server_pid() {
    local prefix=$1 dev ino name p
    [ -d "$prefix" ] || return 1
    read -r dev ino < <(stat -c '%d %i' "$prefix")
    name=$(printf 'server-%x-%x' "$dev" "$ino")
    for p in /proc/[0-9]*; do
        [[ "$(cat "$p/comm" 2>/dev/null)" == wineserver* ]] || continue
        [ "$(basename "$(readlink "$p/cwd" 2>/dev/null)")" = "$name" ] || continue
        echo "${p#/proc/}"
        return 0
    done
    return 1
}

# A wineserver owns the sockets of every Wine process it serves: one started
# in another network namespace (a container, unshare -n, CI) would carry our
# tests' connections through that namespace's network. Such a one is ended.
winenv_own_namespace_server() {
    local pid _
    pid=$(winenv_server_pid "$WINEPREFIX") || return 0
    [ "$(readlink "/proc/$pid/ns/net" 2>/dev/null)" = "$(readlink /proc/self/ns/net)" ] && return 0
    echo "winenv: ending the wineserver of $WINEPREFIX (pid $pid) from another network namespace" >&2
    wineserver -k 2>/dev/null
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null
    return 0
}

winenv_up() {
    local size=${1:-1920x1080}
    local dir="$TAVELO_WINE_ROOT/$size"
    # TAVELO_WINE_DPI=144 gives an environment of that screen DPI of its own;
    # TAVELO_WINE_ENV=NAME one of that name, for suites that run side by side.
    [ -n "${TAVELO_WINE_DPI:-}" ] && dir="$dir-${TAVELO_WINE_DPI}dpi"
    [ -n "${TAVELO_WINE_ENV:-}" ] && dir="$dir-$TAVELO_WINE_ENV"
    mkdir -p "$dir"
    winenv_locale
    export WINEARCH=win32 WINEPREFIX="$dir/prefix" WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d"
    winenv_display_up "$size" "$dir" || return 1
    winenv_own_namespace_server
    # Set when a step below ran Wine: its server, started on demand, is not
    # persistent and has to end before a persistent one can take its place.
    local made=0
    if [ ! -f "$WINEPREFIX/.tavelo-ready" ]; then
        made=1
        rm -rf "$WINEPREFIX"
        # Marked ready only once every step worked: a half-made prefix is made
        # again by the next call instead of failing every test later.
        if ! wineboot -i >"$dir/wineboot.log" 2>&1; then
            echo "winenv: wineboot -i failed (see $dir/wineboot.log)" >&2
            return 1
        fi
        wineserver -w
        # Without a window manager Wine waits 2 s on every hide or close.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 &&
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 ||
            { echo "winenv: could not configure the Wine prefix" >&2; return 1; }
        touch "$WINEPREFIX/.tavelo-ready"
    fi
    if [ ! -f "$WINEPREFIX/.tavelo-fonts" ]; then
        made=1
        winenv_fonts && touch "$WINEPREFIX/.tavelo-fonts"
    fi
    if [ ! -f "$WINEPREFIX/.tavelo-wine-fonts" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
        winenv_wine_fonts && touch "$WINEPREFIX/.tavelo-wine-fonts"
    fi
    if [ -n "${TAVELO_WINE_DPI:-}" ] && [ ! -f "$WINEPREFIX/.tavelo-dpi" ]; then
        made=1
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$TAVELO_WINE_DPI" /f \
            >/dev/null 2>&1 && touch "$WINEPREFIX/.tavelo-dpi"
    fi
    if [ ! -f "$WINEPREFIX/.tavelo-nocrashdialog" ]; then
        made=1
        # A crashing test ends at once instead of waiting on a dialog.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            >/dev/null 2>&1 && touch "$WINEPREFIX/.tavelo-nocrashdialog"
    fi
    [ "$made" -eq 1 ] && wineserver -w
    # A persistent wineserver makes each later start cost milliseconds, and
    # keeps Wine's background processes running between the tests: without it
    # each test starts them again, and the first test's pipe stays open while
    # they run. (When one already runs, this leaves it as it is.)
    wineserver -p </dev/null >/dev/null 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- || true
    # Start Wine's own background processes now, detached from our pipes: one
    # started by a test would inherit the test runner's pipe and hold it open.
    wine cmd /c exit </dev/null >/dev/null 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- || true
}

# What runs of the Wine environments: "SIZE/display" and "SIZE/server" lines.
winenv_alive() {
    local d size
    for d in "$TAVELO_WINE_ROOT"/*/; do
        size=$(basename "$d")
        winenv_display_alive "$d" && echo "$size/display"
        winenv_server_pid "$d/prefix" >/dev/null && echo "$size/server"
    done
    return 0
}

# Stops the wineservers and displays, all but those named in KEEP ("SIZE/display",
# "SIZE/server"), and waits until they are gone.
# Usage: winenv_down [KEEP...]
winenv_down() {
    local d size keep=" $* " pid n _
    for d in "$TAVELO_WINE_ROOT"/*/; do
        size=$(basename "$d")
        if [[ "$keep" != *" $size/server "* ]] && pid=$(winenv_server_pid "$d/prefix"); then
            WINEPREFIX="$d/prefix" wineserver -k 2>/dev/null
            for _ in $(seq 1 100); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.05
            done
        fi
        if [[ "$keep" != *" $size/display "* ]] && [ -f "$d/display" ]; then
            read -r n pid <"$d/display"
            [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] && kill "$pid" 2>/dev/null
            for _ in $(seq 1 100); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.05
            done
            rm -f "$d/display"
        fi
    done
    return 0
}
