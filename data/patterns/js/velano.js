/* Shared by every guest page.
 *
 * The booth writes "tmp/<Page>-data.js" before it shows a page; this script loads it and
 * then runs the page's own start function. The page reports what the guest did by
 * navigating to its own URL with the fragment  Page-Command[-arguments]; the booth decodes
 * UTF-8 percent-escapes in the fragment and then splits it at "-", so typed text is
 * percent-encoded here and a minus inside a gadget list travels as "!".
 */
var Velano = (function () {
  "use strict";

  var pageName = document.documentElement.getAttribute("data-page") || "";
  var stamp = String(Date.now());
  var sequence = 0;
  var leaveTimer = null;
  var styledCallbacks = [];

  // The skin's stylesheet, named by config.Skin (the booth rewrites that line at start).
  (function loadSkin() {
    var skin = (window.config && config.Skin) ? String(config.Skin) : "demo";
    var language = (window.config && config.Language) ? String(config.Language) : "lang_pol";
    var link = document.createElement("link");
    link.rel = "stylesheet";
    link.href = language + "/" + encodeURIComponent(skin) + "/skin.css";
    var shown = false;
    function show() {
      if (shown) return;
      shown = true;
      whenBody(function () {
        document.body.classList.add("ready");
        styledCallbacks.splice(0).forEach(function (fn) { fn(); });
      });
    }
    link.onload = show;
    link.onerror = show;
    document.head.appendChild(link);
    setTimeout(show, 600); // never leave a guest looking at an empty page
  })();

  // Runs fn once the skin's stylesheet applies (or was given up on) and the page's
  // entrance animations have ended: what measures the page's layout waits for both, as
  // an element moves while the screen slides in.
  function whenSettled(fn) {
    function afterAnimations() {
      var finite = document.getAnimations().filter(function (a) {
        var timing = a.effect && a.effect.getComputedTiming();
        return timing && isFinite(timing.endTime);
      });
      Promise.all(finite.map(function (a) { return a.finished.catch(function () {}); })).then(function () { fn(); });
    }
    if (document.body && document.body.classList.contains("ready")) afterAnimations();
    else styledCallbacks.push(afterAnimations);
  }

  function whenBody(fn) {
    if (document.body) fn();
    else document.addEventListener("DOMContentLoaded", fn);
  }

  // Files the booth rewrites every visit keep their names, so bypass the browser cache.
  function fresh(url) {
    if (!url) return url;
    return url + (url.indexOf("?") < 0 ? "?" : "&") + "v=" + stamp;
  }

  function loadScript(src, done) {
    var s = document.createElement("script");
    s.src = fresh(src);
    s.charset = "utf-8"; // ASCII apart from the icon category names, which are UTF-8
    s.onload = function () { done(true); };
    s.onerror = function () { done(false); };
    document.head.appendChild(s);
  }

  // Loads the page's own data script and those of the named other pages, in order, then
  // calls start() once the document is ready. A missing script is not fatal: the page
  // falls back to its defaults.
  function start(startFn, otherPages) {
    var names = [pageName].concat(otherPages || []);
    var i = 0;
    function next() {
      if (i >= names.length) {
        whenBody(function () { startFn(); });
        return;
      }
      loadScript("tmp/" + names[i++] + "-data.js", next);
    }
    next();
  }

  // Text typed by a guest, safe inside a fragment: every reserved character and every
  // non-ASCII letter becomes a UTF-8 percent-escape, which the booth decodes.
  function encodeText(text) {
    return encodeURIComponent(String(text));
  }

  // Numbers inside the gadget list: integers, or one decimal with "," for the angle,
  // with "!" for minus because "-" separates the parts of the fragment.
  function gadgetNumber(value, decimals) {
    var text;
    if (decimals) {
      var rounded = Math.round(value * 10) / 10;
      text = (rounded === Math.round(rounded)) ? String(Math.round(rounded)) : rounded.toFixed(1).replace(".", ",");
    } else {
      text = String(Math.round(value));
    }
    if (text === "-0") text = "0";
    return text.replace(/-/g, "!");
  }

  function fragmentFor(command, args) {
    var fragment = pageName + "-" + command;
    if (args && args.length) fragment += "-" + args.join("-");
    return fragment;
  }

  function navigate(fragment) {
    var base = location.href.split("#")[0];
    location.replace(base + "#" + fragment);
  }

  // Reports a command to the booth. Options:
  //   leave:  the guest is leaving this page; further touches are ignored for a while
  //   unique: the same report may follow again (an identical fragment would not be seen
  //           a second time), so a running number is added as a last argument
  function report(command, args, options) {
    options = options || {};
    args = (args || []).slice();
    if (options.unique) args.push(String(++sequence));
    navigate(fragmentFor(command, args));
    if (options.leave) leave();
  }

  // Ignore touches while the booth moves on; if it does not (a fault panel, a busy booth),
  // give the page back after a few seconds.
  function leave() {
    document.body.classList.add("leaving");
    clearTimeout(leaveTimer);
    leaveTimer = setTimeout(function () { document.body.classList.remove("leaving"); }, 4000);
  }

  function isLeaving() {
    return document.body.classList.contains("leaving");
  }

  // Activate on a short tap; works with touch, pen and mouse alike.
  function onTap(element, fn) {
    element.addEventListener("click", function (e) {
      e.preventDefault();
      if (isLeaving()) return;
      fn(e);
    });
  }

  function $(selector) { return document.querySelector(selector); }

  function showPhoto(img, src, missingClass) {
    if (!src) {
      img.replaceWith(Object.assign(document.createElement("div"), { className: missingClass || "photo-missing" }));
      return;
    }
    img.onerror = function () {
      img.onerror = null;
      img.replaceWith(Object.assign(document.createElement("div"), { className: missingClass || "photo-missing" }));
    };
    img.src = fresh(src);
  }

  function flash() {
    var f = document.querySelector(".flash");
    if (!f) {
      f = document.createElement("div");
      f.className = "flash";
      document.body.appendChild(f);
    }
    f.classList.remove("on");
    void f.offsetWidth;
    f.classList.add("on");
  }

  // Counts whole seconds down, calling tick(left) each second and done() at zero.
  function countdown(seconds, tick, done) {
    var left = seconds;
    tick(left);
    var timer = setInterval(function () {
      left -= 1;
      if (left <= 0) {
        clearInterval(timer);
        tick(0);
        done();
      } else {
        tick(left);
      }
    }, 1000);
    return { stop: function () { clearInterval(timer); } };
  }

  // After a send the booth writes "tmp/<Page>-link.js" (a link to the photo with its QR
  // code, and a notice when the send waits for the network); the page looks for it every
  // second and calls found(gallery) once.
  function watchGalleryLink(found) {
    var timer = setInterval(function () {
      loadScript("tmp/" + pageName + "-link.js", function (ok) {
        if (!ok || !window.gallery || !(gallery.Link || gallery.Notice) || !timer) return;
        clearInterval(timer);
        timer = null;
        found(window.gallery);
      });
    }, 1000);
  }

  // The shot just taken: the booth writes "tmp/TakePhoto-shot.js" (var shot = {File:
  // ...}) once the picture has arrived; found(file) is called once.
  function watchShot(found) {
    var timer = setInterval(function () {
      loadScript("tmp/TakePhoto-shot.js", function (ok) {
        if (!ok || !window.shot || !shot.File || !timer) return;
        clearInterval(timer);
        timer = null;
        found(window.shot.File);
      });
    }, 250);
  }

  // What the send pages show of it: the notice in place of the subtitle, and the link's
  // QR code (the gallery's, or the booth's own address on the local network).
  function showSendResult(gallery) {
    var subtitle = document.querySelector("header.title p");
    if (gallery.Notice && subtitle) subtitle.textContent = gallery.Notice;
    var box = $("#gallery");
    if (!gallery.Link || !box) return false;
    if ($("#sending")) $("#sending").hidden = true;
    box.hidden = false;
    $("#link").textContent = gallery.Link;
    showPhoto($("#qr"), gallery.Qr);
    return true;
  }

  function option(name, fallback) {
    var o = window.options;
    if (o && typeof o[name] === "number" && isFinite(o[name])) return o[name];
    if (o && o[name] !== undefined && !isNaN(parseInt(o[name], 10))) return parseInt(o[name], 10);
    return fallback;
  }

  // No context menu, no text selection, no dragging of pictures, no pinch-zoom of the page.
  document.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  document.addEventListener("selectstart", function (e) { e.preventDefault(); });
  document.addEventListener("dragstart", function (e) { e.preventDefault(); });
  document.addEventListener("wheel", function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });
  document.addEventListener("gesturestart", function (e) { e.preventDefault(); });

  return {
    page: pageName,
    start: start,
    whenSettled: whenSettled,
    report: report,
    fragmentFor: fragmentFor,
    encodeText: encodeText,
    gadgetNumber: gadgetNumber,
    onTap: onTap,
    leave: leave,
    fresh: fresh,
    showPhoto: showPhoto,
    flash: flash,
    countdown: countdown,
    watchGalleryLink: watchGalleryLink,
    showSendResult: showSendResult,
    watchShot: watchShot,
    option: option,
    $: $
  };
})();
