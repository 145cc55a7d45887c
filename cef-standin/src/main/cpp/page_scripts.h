// Scripts the stand-in puts into every Chromium page, for what headless
// Chromium does not tell or draw. Each reports through a binding of its own.
#ifndef CEF_STANDIN_SRC_PAGE_SCRIPTS_H_
#define CEF_STANDIN_SRC_PAGE_SCRIPTS_H_

namespace standin {

// Headless Chromium tells no title changes: each document reports its own
// (its address while it has none, as Chrome shows it).
constexpr char kTitleBinding[] = "__standinTitle";
constexpr char kTitleScript[] = R"((() => {
  let told;
  const tell = () => {
    const title = document.title || location.href;
    if (title !== told) {
      told = title;
      __standinTitle(title);
    }
  };
  new MutationObserver(tell).observe(document, {subtree: true, childList: true, characterData: true});
  document.addEventListener('DOMContentLoaded', tell);
})())";

// Headless Chromium draws no <select> list, yet opens an invisible one that
// takes the keyboard. A select about to open one is kept from it and
// reported instead, with what its list shows; __standinChooseOption then
// picks an option as the user's choice in the list would.
constexpr char kSelectBinding[] = "__standinSelect";
constexpr char kSelectScript[] = R"((() => {
  let open = null;
  const listed = s => s instanceof HTMLSelectElement && !s.multiple && s.size <= 1 && !s.disabled;
  const show = s => {
    open = s;
    const box = s.getBoundingClientRect();
    const style = getComputedStyle(s);
    const measure = document.createElement('canvas').getContext('2d');
    measure.font = style.font;
    const rows = [];
    let widest = 0;
    const add = (label, option, disabled, indented) => {
      rows.push({label, option, disabled, indented});
      widest = Math.max(widest, measure.measureText(label).width);
    };
    for (const child of s.children) {
      if (child instanceof HTMLOptGroupElement) {
        add(child.label, -1, true, false);
        for (const o of child.children)
          if (o instanceof HTMLOptionElement) add(o.label, o.index, o.disabled || child.disabled, true);
      } else if (child instanceof HTMLOptionElement) {
        add(child.label, child.index, child.disabled, false);
      }
    }
    __standinSelect(JSON.stringify({left: box.left, top: box.top, width: box.width,
        height: box.height, font: style.font, fontSize: parseFloat(style.fontSize) || 13.33,
        widest, selected: s.selectedIndex, rows}));
  };
  // Last of the page's own listeners: a page that prevents the list keeps it shut.
  addEventListener('mousedown', e => {
    const s = e.target instanceof Element ? e.target.closest('select') : null;
    if (!e.isTrusted || e.button !== 0 || e.defaultPrevented || !listed(s)) return;
    e.preventDefault();
    s.focus();
    show(s);
  });
  addEventListener('keydown', e => {
    const s = document.activeElement;
    if (!e.isTrusted || e.defaultPrevented || !listed(s)) return;
    if (e.key === ' ' || e.key === 'F4' || (e.altKey && (e.key === 'ArrowDown' || e.key === 'ArrowUp'))) {
      e.preventDefault();
      show(s);
    }
  });
  Object.defineProperty(window, '__standinChooseOption', {value: index => {
    const s = open;
    open = null;
    if (!s || s.selectedIndex === index) return;
    s.selectedIndex = index;
    s.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
    s.dispatchEvent(new Event('change', {bubbles: true}));
  }});
})())";

// Headless Chromium opens new windows out of sight, or not at all (a middle
// click). A page's window.open and its links to new windows are reported
// instead: CEF asks OnBeforePopup before any popup opens
// (browser_info_manager.cc). window.open then returns null, as in CEF when
// the popup is cancelled. Dispositions are CEF's numbers. A link clicked
// with the middle button or a modifier comes from the tab, which CEF loads
// in the browser itself and asks no popup for.
constexpr char kPopupBinding[] = "__standinPopup";
constexpr char kPopupScript[] = R"((() => {
  const ask = (url, name, disposition, fromTab) => __standinPopup(JSON.stringify({
    url: url === undefined || url === '' ? '' : new URL(String(url), document.baseURI).href,
    name: name || '', disposition, fromTab,
    gesture: navigator.userActivation.isActive}));
  const open = (url, name) => { ask(url, name, 5, false); return null; };
  Object.defineProperty(window, 'open', {value: open, writable: true, configurable: true});
  // As Chromium's DispositionFromClick: a middle click or Ctrl a tab (in
  // front with Shift), Shift alone a window.
  const byLink = e => {
    const a = e.target instanceof Element ? e.target.closest('a[href]') : null;
    if (!e.isTrusted || !a || e.defaultPrevented) return;
    const target = a.target.toLowerCase();
    const tab = e.button === 1 || (e.button === 0 && (e.ctrlKey || e.metaKey));
    const window = e.button === 0 && e.shiftKey && !tab;
    const blank = e.button === 0 && target !== '' && !['_self', '_top', '_parent'].includes(target);
    if (!tab && !window && !blank) return;
    e.preventDefault();
    if (tab || window) ask(a.href, '', tab ? (e.shiftKey ? 3 : 4) : 6, true);
    else ask(a.href, target, 3, false);
  };
  addEventListener('click', byLink);
  addEventListener('auxclick', byLink);
})())";

// Chromium tells DevTools of no permission a page asks for: the stand-in
// asks the embedder before the page's request reaches Chromium, and lets it
// through, granted, or answers it as Chromium does a refusal. The origin is
// the calling context's, as Chromium tells it, never the page's claim.
constexpr char kPermissionBinding[] = "__standinPermission";
constexpr char kPermissionAnswer[] = "__standinPermissionAnswer";
constexpr char kPermissionScript[] = R"((() => {
  const pending = new Map();
  let next = 1;
  const ask = (kind, audio, video) => new Promise(resolve => {
    const id = next++;
    pending.set(id, resolve);
    __standinPermission(JSON.stringify({id, kind, audio: !!audio, video: !!video}));
  });
  Object.defineProperty(window, '__standinPermissionAnswer', {value: (id, granted) => {
    const resolve = pending.get(id);
    pending.delete(id);
    if (resolve) resolve(granted);
  }});
  const refused = () => new DOMException('Permission denied', 'NotAllowedError');
  const geo = navigator.geolocation;
  if (geo) {
    const get = geo.getCurrentPosition.bind(geo);
    geo.getCurrentPosition = (ok, error, options) => {
      ask('geolocation').then(granted => granted ? get(ok, error, options)
          : error && error({code: 1, message: 'User denied Geolocation',
                            PERMISSION_DENIED: 1, POSITION_UNAVAILABLE: 2, TIMEOUT: 3}));
    };
  }
  if (window.Notification) {
    const request = Notification.requestPermission.bind(Notification);
    Notification.requestPermission = callback => ask('notifications')
        .then(granted => granted ? request() : 'denied')
        .then(result => { if (callback) callback(result); return result; });
  }
  const media = navigator.mediaDevices;
  if (media && media.getUserMedia) {
    const getUserMedia = media.getUserMedia.bind(media);
    media.getUserMedia = constraints => ask('media', constraints && constraints.audio,
        constraints && constraints.video).then(granted => {
      if (!granted) throw refused();
      return getUserMedia(constraints);
    });
  }
  const clipboard = navigator.clipboard;
  for (const name of clipboard ? ['readText', 'read'] : []) {
    const read = clipboard[name].bind(clipboard);
    clipboard[name] = () => ask('clipboard').then(granted => {
      if (!granted) throw refused();
      return read();
    });
  }
})())";

// The cursor the element at (%d, %d) shows, with Chromium's defaults for
// "auto": a hand over links, an I-beam over text fields.
constexpr char kCursorScript[] = R"((() => {
  const e = document.elementFromPoint(%d, %d);
  if (!e) return 'default';
  const css = getComputedStyle(e).cursor;
  if (css !== 'auto') return css;
  if (e.closest('a[href]')) return 'pointer';
  if (e.isContentEditable || e.matches('textarea, input:not([type=button]):not([type=submit])'
      + ':not([type=reset]):not([type=checkbox]):not([type=radio]):not([type=range])'
      + ':not([type=color]):not([type=file]):not([type=image])')) return 'text';
  return 'default';
})())";

}  // namespace standin

#endif  // CEF_STANDIN_SRC_PAGE_SCRIPTS_H_
