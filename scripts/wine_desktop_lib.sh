# Sourced (bash) by the scripts that show the Windows build's window under
# Wine in Xvfb, after lib.sh and quorvane_wine_env: the prefix made to look
# and behave as a Chinese Windows desktop. The callers' $work holds reg.log.
# `wine reg` may start the prefix's desktop process, which stays on the
# display it found (none, with DISPLAY unset): a window shown soon after,
# while it lives, shows nowhere. Callers set DISPLAY to the display the
# window will use, or unset it when none runs yet.

# reg_add KEY /v NAME [/t TYPE] /d DATA: one value into the prefix's
# registry. Once in a fresh clone's first run, with the machine loaded, one
# of these failed at once where the same value set a second later took: each
# gets a second try, and its words go to the log.
reg_add() {
  local try
  for try in 1 2; do
    timeout 60 wine reg add "$@" /f >>"$work/reg.log" 2>&1 && return 0
    [[ $try -eq 1 ]] && sleep 1
  done
  tail -5 "$work/reg.log" >&2
  fail "could not set $1 $3"
}

# No window manager runs in Xvfb: Wine then waits 2 s, in vain, for one to
# withdraw a closing window unless it manages its windows itself.
wine_unmanaged_windows() {
  reg_add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
}

# A Chinese Windows desktop's fonts: Tahoma (the system dialogs' font) and
# Marlett (the caption buttons' symbols) from fonts-wine, and a CJK font as
# Windows' Chinese UI font, "Microsoft YaHei UI" in msyh.ttc, the font of the
# captions, menus and messages there (Qt takes the messages' font as its
# own). Without them Wine draws Latin texts in a serif and the Chinese of its
# captions as boxes.
wine_chinese_desktop() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts font ui_font metric
  mkdir -p "$fonts"
  for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
    cp -u "/usr/share/wine/fonts/$font" "$fonts/" || fail "fonts-wine's $font is missing"
  done
  cp -u /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/msyh.ttc" || fail "fonts-wqy-microhei is missing"
  reg_add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v 'Microsoft YaHei UI' /d 'WenQuanYi Micro Hei'
  # A LOGFONTW: 9 pt at 96 DPI, regular weight, the default charset.
  ui_font=$(python3 -c '
import struct
print((struct.pack("<5i8B", -12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0) +
       "Microsoft YaHei UI".encode("utf-16-le").ljust(64, bytes(1))).hex())')
  for metric in CaptionFont SmCaptionFont MenuFont StatusFont MessageFont IconFont; do
    reg_add 'HKCU\Control Panel\Desktop\WindowMetrics' /v "$metric" /t REG_BINARY /d "$ui_font"
  done
}
