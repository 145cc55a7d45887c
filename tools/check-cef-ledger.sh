#!/usr/bin/env bash
# Checks docs/cef.md, the ledger of what ondrel relies on CEF for, against
# the deliverables' sources (ondrel.native-shared, ondrel.native-standalone,
# ondrel.native-jni and subprocess, their src/main). Fails, naming each name
# missing, unless the ledger names (in backticks):
#   - every Cef* type and function the sources use, and every cef_*_t type,
#     CEF_REQUIRE_* check, TID_* thread, IMPLEMENT_REFCOUNTING and base::Bind*;
#   - every member of cef_settings_t and cef_browser_settings_t, used or
#     not, in its section ("`CefSettings`", "`CefBrowserSettings`");
#   - for every CEF interface a deliverable class derives from, every method
#     of that interface, implemented or not, in the interface's own section
#     (a heading naming it in backticks);
#   - every CEF method the sources override or call.
# CEF's names come from the stand-in's headers, which declare everything the
# deliverables use, and from CEF 134's member lists below; --cef-include
# adds a real CEF's include/ folder (the distribution's or CEF's sources'),
# whose interfaces list every method, not only those the stand-in declares.
#
#   check-cef-ledger.sh [--cef-include DIR] [LEDGER]
#   check-cef-ledger.sh --self-test    the check finds what a ledger lacks
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Names of the deliverables that merely begin with "Cef": none is CEF's.
own_names=(
  CefUtil  # ondrel::CefUtil, the runtime library's lifecycle operations.
)

# CEF 134's members of the two settings structures (include/internal/
# cef_types.h), so that the ledger covers the members the stand-in leaves
# out; --cef-include checks these lists against the headers given.
cef134_settings="size no_sandbox browser_subprocess_path framework_dir_path main_bundle_path
  multi_threaded_message_loop external_message_pump windowless_rendering_enabled
  command_line_args_disabled cache_path root_cache_path persist_session_cookies user_agent
  user_agent_product locale log_file log_severity log_items javascript_flags resources_dir_path
  locales_dir_path remote_debugging_port uncaught_exception_stack_size background_color
  accept_language_list cookieable_schemes_list cookieable_schemes_exclude_defaults
  chrome_policy_id chrome_app_icon_id disable_signal_handlers"
cef134_browser_settings="size windowless_frame_rate standard_font_family fixed_font_family
  serif_font_family sans_serif_font_family cursive_font_family fantasy_font_family
  default_font_size default_fixed_font_size minimum_font_size minimum_logical_font_size
  default_encoding remote_fonts javascript javascript_close_windows javascript_access_clipboard
  javascript_dom_paste image_loading image_shrink_standalone_to_fit text_area_resize tab_to_links
  local_storage databases webgl background_color chrome_status_bubble chrome_zoom_bubble"

# grep that finds nothing is no error here.
g() { grep "$@" || [ $? -eq 1 ]; }

deliverables=(ondrel.native-shared/src/main ondrel.native-standalone/src/main
  ondrel.native-jni/src/main subprocess/src/main)

# The sources without their // comments: a name a comment mentions is not used.
sources() {
  (cd "$root" && find "${deliverables[@]}" \( -name '*.h' -o -name '*.cpp' -o -name '*.cc' \) \
    -type f -print0 | sort -z | xargs -0 cat) | sed -e 's://.*$::'
}

# "Class Method" for every method CEF's headers in $1 declare in a Cef*
# class (virtual or not, static too), "Class" alone for a class without.
header_methods() {
  find "$1" -name '*.h' -type f -print0 | sort -z | xargs -0 awk '
    function scan(text,    n, tokens, i, t, depth, pending, cls, in_paren, p1, p2) {
      gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", text)
      gsub(/[{}();~]/, " & ", text)
      n = split(text, tokens, /[ \t]+/)
      depth = 0; pending = ""; in_paren = 0; p1 = ""; p2 = ""
      for (i = 1; i <= n; i++) {
        t = tokens[i]
        if (t == "") continue
        if ((t == "class" || t == "struct") && tokens[i + 1] ~ /^Cef[A-Z][A-Za-z0-9_]*$/) {
          pending = tokens[i + 1]; i++; p1 = ""; p2 = ""; continue
        }
        if (t == ";" || t == "{" || t == "}") {
          if (t == "{") {
            depth++
            if (pending != "") cls[depth] = pending
          } else if (t == "}") {
            delete cls[depth]
            if (depth > 0) depth--
          }
          if (pending != "") print pending
          pending = ""; in_paren = 0; p1 = ""; p2 = ""
          continue
        }
        # The name before the first "(" of a declaration in a class body.
        if (t == "(" && !in_paren) {
          in_paren = 1
          if ((depth in cls) && p1 ~ /^[A-Z][A-Za-z0-9]*$/ && p1 ~ /[a-z]/ &&
              p1 != cls[depth] && p2 != "~")
            print cls[depth], p1
          continue
        }
        p2 = p1; p1 = t
      }
    }
    FNR == 1 && NR > 1 { scan(text); text = "" }
    { sub(/\/\/.*/, ""); if ($0 ~ /^[ \t]*#/) next; text = text " " $0 }
    END { scan(text) }'
}

# The members of struct |$2| in the header file |$1|.
struct_members() {
  awk -v name="$2" '
    $0 ~ "typedef struct _" name " *\\{" { inside = 1; next }
    inside && $0 ~ "^} *" name ";" { exit }
    inside { sub(/\/\/.*/, "") }
    inside && /;/ { sub(/;.*/, ""); n = split($0, w, /[ \t*]+/); print w[n] }' "$1"
}

# Every word inside backticks in the ledger file |$1|.
ledger_words() {
  g -oE '`[^`]+`' "$1" | tr -c 'A-Za-z0-9_\n' '\n' | g -E '^[A-Za-z_]' | sort -u
}

# The lines of the section whose heading names |$2| in backticks, up to the
# next heading of the same or a higher level.
ledger_section() {
  awk -v name="\`$2\`" '
    /^#+ / {
      level = index($0, " ") - 1
      if (inside && level <= inside) inside = 0
      if (!inside && index($0, name)) { inside = level; found = 1; next }
    }
    inside { print }
    END { if (!found) exit 3 }' "$1"
}

check() {
  local ledger=$1 cef_include=$2
  local work name
  work=$(mktemp -d -p "$scratch")

  sources > "$work/sources"
  header_methods "$root/cef-standin/include" > "$work/api"
  if [ -n "$cef_include" ]; then
    header_methods "$cef_include" >> "$work/api"
  fi
  sort -u -o "$work/api" "$work/api"
  awk 'NF == 2 { print $2 }' "$work/api" | sort -u > "$work/cef_methods"
  ledger_words "$ledger" > "$work/ledger"
  printf '%s\n' "${own_names[@]}" | sort -u > "$work/own"

  # Each failure is a line of this file: the functions below run at the
  # ends of pipelines, in subshells of their own.
  : > "$work/failures"
  fail() { echo "$*" | tee -a "$work/failures"; }
  missing() {  # what: names on stdin the ledger's |$2| words lack
    local names
    names=$(sort -u | comm -23 - "$2" | tr '\n' ' ')
    if [ -n "$names" ]; then
      fail "$1 missing from $ledger: $names"
    fi
  }

  # Own names must be classes of the deliverables, and never CEF's.
  for name in "${own_names[@]}"; do
    if grep -qE "^$name( |$)" "$work/api"; then
      fail "own name $name is declared by CEF's headers: take it off the own names"
    elif ! grep -qE "\bclass +$name\b" "$work/sources"; then
      fail "own name $name is no class of the deliverables: take it off the own names"
    fi
  done

  # CEF's types, functions, checks, threads and binding helpers.
  g -oE '\bCef[A-Z][A-Za-z0-9_]*' "$work/sources" | sort -u | comm -23 - "$work/own" |
    missing "CEF types and functions used" "$work/ledger"
  g -oE '\bcef_[a-z0-9_]+_t\b|\bCEF_REQUIRE_[A-Z_]+|\bTID_[A-Z_]+|\bIMPLEMENT_REFCOUNTING\b' \
    "$work/sources" | missing "CEF types, checks and threads used" "$work/ledger"
  g -oE '\bbase::Bind[A-Za-z]*' "$work/sources" | sed 's/^base:://' |
    missing "CEF's base helpers used" "$work/ledger"

  # Every settings member, in its own section.
  local header="$root/cef-standin/include/internal/cef_types.h"
  local struct section members
  for struct in settings browser_settings; do
    if [ "$struct" = settings ]; then
      section=CefSettings members=$cef134_settings
    else
      section=CefBrowserSettings members=$cef134_browser_settings
    fi
    if [ -n "$cef_include" ]; then
      local real
      real=$(struct_members "$cef_include/internal/cef_types.h" "cef_${struct}_t" | sort -u)
      if [ "$real" != "$(printf '%s\n' $members | sort -u)" ]; then
        fail "cef_${struct}_t of $cef_include differs from this script's list:" \
          "$(printf '%s\n' $members | sort -u | diff - <(echo "$real") | g '^[<>]' | tr '\n' ' ')"
      fi
    fi
    if ledger_section "$ledger" "$section" | ledger_words /dev/stdin > "$work/section"; then
      { printf '%s\n' $members; struct_members "$header" "cef_${struct}_t"; } |
        missing "cef_${struct}_t members (section \`$section\`)" "$work/section"
    else
      fail "no section headed \`$section\` in $ledger"
    fi
  done

  # Every method of every CEF interface the deliverables derive from.
  local interface
  for interface in $(g -oE 'public +(virtual +)?Cef[A-Z][A-Za-z0-9_]*' "$work/sources" |
    awk '{ print $NF }' | sort -u); do
    if ledger_section "$ledger" "$interface" | ledger_words /dev/stdin > "$work/section"; then
      awk -v c="$interface" '$1 == c && NF == 2 { print $2 }' "$work/api" |
        missing "methods of $interface (its section)" "$work/section"
    else
      fail "no section headed \`$interface\` in $ledger (the deliverables derive from it)"
    fi
  done

  # Every CEF method overridden: a declaration "Name(...) ... override".
  tr '\n' ' ' < "$work/sources" | tr ';{}' '\n\n\n' | g -E '\boverride\b' |
    g -oE '(^|[^~A-Za-z0-9_])[A-Z][A-Za-z0-9]*\s*\(' |
    sed -E 's/^[^A-Z]*//; s/\s*\($//' | sort -u | comm -12 - "$work/cef_methods" |
    missing "CEF methods overridden" "$work/ledger"

  # Every CEF method called: on an object (but the JVM's), or on a Cef class.
  g -oE '(\b[A-Za-z_][A-Za-z0-9_]*|\))\s*(->|\.)\s*[A-Z][A-Za-z0-9]*\s*\(|\bCef[A-Z][A-Za-z0-9]*::[A-Z][A-Za-z0-9]*\s*\(' \
    "$work/sources" | g -vE '^(env|vm|jvm)\s*(->|\.)' |
    sed -E 's/\s*\($//; s/.*(->|\.|::)\s*//' | sort -u | comm -12 - "$work/cef_methods" |
    missing "CEF methods called" "$work/ledger"

  if [ -s "$work/failures" ]; then
    return 1
  fi
  echo "every CEF name the deliverables use is in $ledger"
}

# The check must fail, naming the name, for a ledger that lacks it.
self_test() {
  local ledger=$root/docs/cef.md work failures=0
  work=$(mktemp -d -p "$scratch")
  check "$ledger" "" > "$work/out" || { cat "$work/out"; echo "self-test: fails on $ledger"; exit 1; }
  # One name of each kind: a type, a settings member the stand-in has, one
  # it leaves out, a method overridden, one left to CEF, one called.
  local name
  for name in CefBrowserHost disable_signal_handlers chrome_zoom_bubble OnBeforeClose \
    OnTooltip SetAsWindowless CEF_REQUIRE_IO_THREAD; do
    sed -E "s/\\b$name\\b/removed/g" "$ledger" > "$work/cef.md"
    if check "$work/cef.md" "" > "$work/out"; then
      echo "self-test: passes though the ledger lacks $name"
      failures=1
    elif ! grep -q "missing from .*\\b$name\\b" "$work/out"; then
      echo "self-test: fails without naming $name:"
      cat "$work/out"
      failures=1
    fi
  done
  # A section that goes is named, and an own name is never asked for.
  sed -E 's/^(#+ .*)`CefLoadHandler`/\1LoadHandler/' "$ledger" > "$work/cef.md"
  if check "$work/cef.md" "" > "$work/out" || ! grep -q 'no section headed `CefLoadHandler`' \
    "$work/out"; then
    echo "self-test: a ledger without the section of CefLoadHandler is not refused for it"
    failures=1
  fi
  sed -E 's/\bCefUtil\b/removed/g' "$ledger" > "$work/cef.md"
  if ! check "$work/cef.md" "" > "$work/out"; then
    echo "self-test: asks for the own name CefUtil:"
    cat "$work/out"
    failures=1
  fi
  [ $failures -eq 0 ] && echo "self-test: each name taken out of the ledger is reported"
  exit $failures
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cef_include=""
case "${1:-}" in
  --self-test) self_test ;;
  --cef-include)
    cef_include=$2
    shift 2
    ;;
esac
check "${1:-$root/docs/cef.md}" "$cef_include"
