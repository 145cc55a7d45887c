// Scripts the stand-in puts into every Chromium page, for what headless
// Chromium does not tell or draw. Each reports through a binding of its own,
// which it takes and deletes before the page's scripts run; what the
// stand-in calls in the page is a lexical name of the global scope, which no
// page can list. Their "__standin" names are given to Chromium through
// Hidden (hidden_names.h), so that a page neither sees nor guesses them.
#ifndef CEF_STANDIN_SRC_PAGE_SCRIPTS_H_
#define CEF_STANDIN_SRC_PAGE_SCRIPTS_H_

namespace standin {

// Headless Chromium tells no title changes: each document reports its own
// (its address while it has none, as Chrome shows it).
constexpr char kTitleBinding[] = "__standinTitle";
constexpr char kTitleScript[] = R"((() => {
  const send = __standinTitle;
  delete window.__standinTitle;
  let told;
  const tell = () => {
    const title = document.title || location.href;
    if (title !== told) {
      told = title;
      send(title);
    }
  };
  new MutationObserver(tell).observe(document, {subtree: true, childList: true, characterData: true});
  document.addEventListener('DOMContentLoaded', tell);
})())";

// Chrome's warning page for a refused certificate (interstitial_page.h)
// reports the user's choice: "proceed" or "back".
constexpr char kInterstitialBinding[] = "__standinInterstitial";
// Taken from every document, kept for the warning page's own script, by a
// name no other page knows.
constexpr char kInterstitialSend[] = "__standinInterstitialSend";
constexpr char kInterstitialScript[] = R"(const __standinInterstitialSend = (() => {
  const send = __standinInterstitial;
  delete window.__standinInterstitial;
  return send;
})();)";

// Headless Chromium draws no <select> list, yet opens an invisible one that
// takes the keyboard. A select about to open one is kept from it and
// reported instead, with what its list shows; __standinChooseOption then
// picks an option as the user's choice in the list would.
constexpr char kSelectBinding[] = "__standinSelect";
constexpr char kSelectScript[] = R"(const __standinChooseOption = (() => {
  const send = __standinSelect;
  delete window.__standinSelect;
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
    send(JSON.stringify({left: box.left, top: box.top, width: box.width,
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
  return index => {
    const s = open;
    open = null;
    if (!s || s.selectedIndex === index) return;
    s.selectedIndex = index;
    s.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
    s.dispatchEvent(new Event('change', {bubbles: true}));
  };
})();)";

// Headless Chromium opens new windows out of sight, or not at all (a middle
// click). A page's window.open and its links to new windows are reported
// instead: CEF asks OnBeforePopup before any popup opens
// (browser_info_manager.cc). window.open then returns null, as in CEF when
// the popup is cancelled. Dispositions are CEF's numbers. A link clicked
// with the middle button or a modifier comes from the tab, which CEF loads
// in the browser itself and asks no popup for.
constexpr char kPopupBinding[] = "__standinPopup";
constexpr char kPopupScript[] = R"((() => {
  const send = __standinPopup;
  delete window.__standinPopup;
  const ask = (url, name, disposition, fromTab) => send(JSON.stringify({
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
// asks the embedder before the page's request reaches Chromium, and answers
// it as Chromium 134 in CEF does: "granted", "denied", or "default" for a
// prompt nobody decided. The origin is the calling context's, as Chromium
// tells it, never the page's claim. What the origin decided is known to the
// document from its start (the placeholder: every origin's decisions) and
// told as it changes, so that Notification.permission reads it as CEF's
// does. Granted, a location still fails: CEF on Linux has no source of one
// (no network location provider without Google's API key), so the page
// gets POSITION_UNAVAILABLE; CEF's text for it depends on its build.
constexpr char kPermissionBinding[] = "__standinPermission";
constexpr char kPermissionAnswer[] = "__standinPermissionAnswer";
constexpr char kPermissionKnown[] = "__standinPermissionKnown";
constexpr char kPermissionDecisionsPlaceholder[] = "__STANDIN_DECISIONS__";
constexpr char kPermissionScript[] =
    R"(const [__standinPermissionAnswer, __standinPermissionKnown] = (() => {
  const send = __standinPermission;
  delete window.__standinPermission;
  const pending = new Map();
  let next = 1;
  const known = Object.assign({}, (__STANDIN_DECISIONS__)[location.origin]);
  const ask = (kind, audio, video) => new Promise(resolve => {
    const id = next++;
    pending.set(id, resolve);
    send(JSON.stringify({id, kind, audio: !!audio, video: !!video}));
  });
  const answer = (id, outcome) => {
    const resolve = pending.get(id);
    pending.delete(id);
    if (resolve) resolve(outcome);
  };
  const knowing = (kind, state) => {
    known[kind] = state;
  };
  const refused = () => new DOMException('Permission denied', 'NotAllowedError');
  const geo = navigator.geolocation;
  if (geo && window.GeolocationPositionError) {
    const failure = (code, message) => Object.create(GeolocationPositionError.prototype,
        {code: {value: code, enumerable: true}, message: {value: message, enumerable: true}});
    const locate = (error, options) => ask('geolocation').then(outcome => {
      if (outcome !== 'granted') return failure(1, 'User denied Geolocation');
      if (options && options.timeout === 0) return failure(3, 'Timeout expired');
      return failure(2,
          "Network location provider at 'https://www.googleapis.com/' : No response received.");
    });
    // On the prototype, as Chromium's own are: a page that reaches for
    // them there finds these, and Chromium's provider is never started.
    const method = (name, value) => Object.defineProperty(Geolocation.prototype, name,
        {value, writable: true, enumerable: true, configurable: true});
    method('getCurrentPosition', function(ok, error, options) {
      locate(error, options).then(why => { if (error) error(why); });
    });
    const watches = new Set();
    let nextWatch = 1;
    method('watchPosition', function(ok, error, options) {
      const id = nextWatch++;
      watches.add(id);
      locate(error, options).then(why => { if (error && watches.has(id)) error(why); });
      return id;
    });
    method('clearWatch', function(id) { watches.delete(id); });
  }
  if (window.Notification) {
    Object.defineProperty(Notification, 'permission',
        {get: () => known.notifications || 'default', configurable: true, enumerable: true});
    Notification.requestPermission = callback => ask('notifications')
        .then(outcome => { if (callback) callback(outcome); return outcome; });
  }
  const media = navigator.mediaDevices;
  if (media && media.getUserMedia) {
    const getUserMedia = media.getUserMedia.bind(media);
    media.getUserMedia = constraints => ask('media', constraints && constraints.audio,
        constraints && constraints.video).then(outcome => {
      if (outcome !== 'granted') throw refused();
      return getUserMedia(constraints);
    });
  }
  const clipboard = navigator.clipboard;
  for (const name of clipboard ? ['readText', 'read'] : []) {
    const read = clipboard[name].bind(clipboard);
    clipboard[name] = () => ask('clipboard').then(outcome => {
      if (outcome !== 'granted') throw refused();
      return read();
    });
  }
  return [answer, knowing];
})();)";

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

// Headless Chromium shows no context menu and tells DevTools of none: a
// right click's contextmenu event that no page listener prevented is
// reported with what Chromium's ContextMenuParams would hold, from any of
// the page's frames (coordinates in the top frame's, where it can reach it).
constexpr char kContextMenuBinding[] = "__standinContextMenu";
constexpr char kContextMenuScript[] = R"((() => {
  const send = __standinContextMenu;
  delete window.__standinContextMenu;
  const textTypes = ['text', 'search', 'url', 'tel', 'email', 'password', 'number'];
  const editableOf = e => {
    if (e instanceof HTMLTextAreaElement) return !e.disabled && !e.readOnly;
    if (e instanceof HTMLInputElement) return textTypes.includes(e.type) && !e.disabled && !e.readOnly;
    return !!(e && e.isContentEditable);
  };
  const fieldSelection = e => (e instanceof HTMLTextAreaElement || e instanceof HTMLInputElement)
      && e.selectionStart !== null ? e.value.substring(e.selectionStart, e.selectionEnd) : null;
  const topOffset = () => {
    let x = 0, y = 0;
    try {
      for (let w = window; w !== w.top && w.frameElement; w = w.parent) {
        const box = w.frameElement.getBoundingClientRect();
        x += box.left + w.frameElement.clientLeft;
        y += box.top + w.frameElement.clientTop;
      }
    } catch (crossOrigin) {}
    return {x, y};
  };
  addEventListener('contextmenu', e => {
    if (!e.isTrusted) return;
    const target = e.target instanceof Element ? e.target : null;
    // After every listener of the page: one that prevents it keeps the menu shut.
    setTimeout(() => {
      if (e.defaultPrevented || !target) return;
      const link = target.closest('a[href], area[href]');
      const media = target.closest('img, video, audio, canvas');
      const editable = editableOf(target);
      const inField = fieldSelection(target);
      const selection = inField !== null ? inField : String(getSelection());
      const password = target instanceof HTMLInputElement && target.type === 'password';
      let edit = 1 << 6;
      if (selection && !password) edit |= 1 << 3;
      if (editable) {
        edit |= 1 << 4;
        if (selection) edit |= (password ? 0 : 1 << 2) | 1 << 5;
        if (document.queryCommandEnabled('undo')) edit |= 1 << 0;
        if (document.queryCommandEnabled('redo')) edit |= 1 << 1;
        if (target.isContentEditable) edit |= 1 << 8;
      }
      let mediaType = 0, mediaFlags = 0, src = '', hasImage = false;
      if (media instanceof HTMLImageElement) {
        mediaType = 1;
        src = media.currentSrc || media.src;
        hasImage = media.complete && media.naturalWidth > 0;
        if (src) mediaFlags |= 1 << 4;
      } else if (media instanceof HTMLMediaElement) {
        mediaType = media instanceof HTMLVideoElement ? 2 : 3;
        src = media.currentSrc || media.src;
        if (media.error) mediaFlags |= 1 << 0;
        if (media.paused) mediaFlags |= 1 << 1;
        if (media.muted) mediaFlags |= 1 << 2;
        if (media.loop) mediaFlags |= 1 << 3;
        if (src) mediaFlags |= 1 << 4;
        if (media.controls) mediaFlags |= 1 << 7;
      } else if (media instanceof HTMLCanvasElement) {
        mediaType = 4;
      }
      const titled = target.closest('[title]');
      const offset = topOffset();
      send(JSON.stringify({
        x: e.clientX + offset.x, y: e.clientY + offset.y,
        frameUrl: window === top ? '' : location.href,
        link: link ? link.href : '', unfilteredLink: link ? link.getAttribute('href') : '',
        src, mediaType, mediaFlags, hasImage,
        title: media instanceof HTMLImageElement && media.alt ? media.alt : titled ? titled.title : '',
        selection, editable, edit, charset: document.characterSet,
        spellcheck: editable && target.spellcheck}));
    });
  });
})())";

// What headless Chromium's clipboard gets is the stand-in's to hand on to
// the desktop's: a copy or cut that changes it is reported, once the
// clipboard has it.
constexpr char kClipboardBinding[] = "__standinCopied";
constexpr char kClipboardScript[] = R"((() => {
  const send = __standinCopied;
  delete window.__standinCopied;
  const selected = () => {
    const e = document.activeElement;
    if ((e instanceof HTMLTextAreaElement || e instanceof HTMLInputElement) && e.selectionStart !== null)
      return e.selectionStart !== e.selectionEnd;
    return String(getSelection()) !== '';
  };
  // First of all listeners, so that none stops it; what the page's own
  // handler did is known once the event is over.
  const watch = e => {
    const had = selected();
    setTimeout(() => {
      if (had || e.defaultPrevented) send(e.type);
    });
  };
  addEventListener('copy', watch, true);
  addEventListener('cut', watch, true);
  const clipboard = navigator.clipboard;
  for (const name of clipboard ? ['writeText', 'write'] : []) {
    const write = clipboard[name].bind(clipboard);
    clipboard[name] = data => write(data).then(done => { send(name); return done; });
  }
})())";

// A page's file system pickers reach the dialog handler as CEF's do (its
// ui::SelectFileDialog factory, file_dialog_manager.cc RunSelectFile).
// Chromium's own checks (a user gesture, the options) run first; intercepted
// by DevTools, Chromium then aborts the picker, telling DevTools nothing of
// its kind, so the picker is told here and waits for the stand-in's answer.
// Headless Chromium can give a page no file system handle for a chosen file:
// whatever the handler answers, the page sees a cancel (docs/cef.md).
constexpr char kPickerBinding[] = "__standinPicker";
constexpr char kPickerAnswer[] = "__standinPickerAnswer";
constexpr char kPickerScript[] = R"(const __standinPickerAnswer = (() => {
  const tell = window.__standinPicker;
  delete window.__standinPicker;
  const pending = new Map();
  let next = 1;
  const kinds = [['showOpenFilePicker', 'open'], ['showSaveFilePicker', 'save'],
                 ['showDirectoryPicker', 'folder']];
  for (const [name, kind] of kinds) {
    const own = window[name];
    if (!own || !tell) continue;
    window[name] = function(options) {
      return own.call(this, options).catch(e => {
        if (!(e instanceof DOMException) || e.name !== 'AbortError' ||
            !String(e.message).includes('setInterceptFileChooserDialog'))
          throw e;
        const o = options || {};
        const types = kind === 'folder' ? [] : [...(o.types || [])].map(t => ({
          description: String(t.description || ''),
          accept: Object.entries(t.accept || {}).map(([mime, ext]) =>
              [String(mime), [].concat(ext).map(String)])
        }));
        return new Promise((_, reject) => {
          const id = next++;
          pending.set(id, reject);
          tell(JSON.stringify({id, kind, multiple: !!o.multiple,
                               suggestedName: String(o.suggestedName || ''), types}));
        });
      });
    };
  }
  return id => {
    const reject = pending.get(id);
    pending.delete(id);
    if (reject) reject(new DOMException('The user aborted a request.', 'AbortError'));
  };
})())";

// Headless Chromium finds no text for a browser: the page is searched here,
// its matches marked as Chromium marks them (all, and the active one), the
// active one scrolled to. __standinFind answers with the count, the active
// match (from 1) and its box; __standinStopFind ends the search, leaving the
// active match selected when asked.
constexpr char kFindScript[] = R"(const [__standinFind, __standinStopFind] = (() => {
  let found = null;
  let sheet = null;
  const style = () => {
    if (sheet || !window.CSS || !CSS.highlights) return;
    sheet = new CSSStyleSheet();
    sheet.replaceSync('::highlight(standin-find){background-color:#ffff00;color:#000}'
        + '::highlight(standin-find-active){background-color:#ff9632;color:#000}');
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  };
  const shown = node => {
    const parent = node.parentElement;
    return parent && !parent.closest('script, style, noscript, template, title')
        && (!parent.checkVisibility || parent.checkVisibility());
  };
  const ranges = (text, matchCase) => {
    const nodes = [];
    let all = '';
    const walker = document.createTreeWalker(document.body || document.documentElement,
        NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode());) {
      if (!shown(node)) continue;
      nodes.push([node, all.length]);
      all += node.data;
    }
    let hay = all, needle = text;
    if (!matchCase && all.toLowerCase().length === all.length
        && text.toLowerCase().length === text.length) {
      hay = all.toLowerCase();
      needle = text.toLowerCase();
    }
    const at = offset => {
      let low = 0, high = nodes.length - 1;
      while (low < high) {
        const middle = (low + high + 1) >> 1;
        if (nodes[middle][1] <= offset) low = middle; else high = middle - 1;
      }
      return [nodes[low][0], offset - nodes[low][1]];
    };
    const found = [];
    for (let start = hay.indexOf(needle); needle && start >= 0;
         start = hay.indexOf(needle, start + needle.length)) {
      const range = document.createRange();
      range.setStart(...at(start));
      const [node, end] = at(start + needle.length - 1);
      range.setEnd(node, end + 1);
      found.push(range);
    }
    return found;
  };
  const mark = () => {
    if (!window.CSS || !CSS.highlights) return;
    style();
    const others = found.ranges.filter((r, i) => i !== found.active);
    CSS.highlights.set('standin-find', new Highlight(...others));
    if (found.active >= 0) CSS.highlights.set('standin-find-active', new Highlight(found.ranges[found.active]));
    else CSS.highlights.delete('standin-find-active');
  };
  const unmark = () => {
    if (!window.CSS || !CSS.highlights) return;
    CSS.highlights.delete('standin-find');
    CSS.highlights.delete('standin-find-active');
  };
  const find = (text, forward, matchCase, findNext) => {
    const again = findNext && found && found.text === text && found.matchCase === matchCase;
    const previous = again ? found.active : -1;
    found = {text, matchCase, ranges: ranges(text, matchCase), active: -1};
    const count = found.ranges.length;
    if (count > 0) {
      found.active = previous < 0 ? (forward ? 0 : count - 1)
          : (Math.min(previous, count - 1) + (forward ? 1 : count - 1)) % count;
    }
    mark();
    let box = {left: 0, top: 0, width: 0, height: 0};
    if (found.active >= 0) {
      const range = found.ranges[found.active];
      let rect = range.getBoundingClientRect();
      if (rect.top < 0 || rect.bottom > innerHeight || rect.left < 0 || rect.right > innerWidth) {
        range.startContainer.parentElement.scrollIntoView({block: 'center', inline: 'nearest'});
        rect = range.getBoundingClientRect();
      }
      box = rect;
    }
    return {count, active: found.active + 1, x: Math.round(box.left), y: Math.round(box.top),
            width: Math.round(box.width), height: Math.round(box.height)};
  };
  const stop = keepSelection => {
    unmark();
    if (keepSelection && found && found.active >= 0) {
      getSelection().removeAllRanges();
      getSelection().addRange(found.ranges[found.active]);
    }
    found = null;
  };
  return [find, stop];
})();)";

// A blob: URL's download is told with the blob's type, which is its
// response's (Chromium's blob URL loader answers with it): no DevTools event
// has it, so each blob given an address tells its type as it does.
constexpr char kBlobBinding[] = "__standinBlob";
constexpr char kBlobScript[] = R"((() => {
  const send = __standinBlob;
  delete window.__standinBlob;
  URL.createObjectURL = new Proxy(URL.createObjectURL, {apply(create, self, args) {
    const url = Reflect.apply(create, self, args);
    if (args[0] instanceof Blob) send(JSON.stringify([url, args[0].type]));
    return url;
  }});
})())";

}  // namespace standin

#endif  // CEF_STANDIN_SRC_PAGE_SCRIPTS_H_
