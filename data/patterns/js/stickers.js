/* Sticker editor of the EditFinishPhoto page: stickers are placed over the shot and
 * moved with one finger, scaled and turned with two fingers or with the corner handle.
 * Positions are kept in shot pixels, so the report does not depend on the screen size. */

var Stickers = (function () {
  "use strict";

  var MIN_SIZE = 0.05;  // of the shot's longer side
  var MAX_SIZE = 1.6;
  var MAX_STICKERS = 25;

  function Editor(options) {
    this.stage = options.stage;        // area the photo is fitted into
    this.frame = options.frame;        // element sized to the fitted photo
    this.img = options.img;
    this.layer = options.layer;        // sticker layer inside frame
    this.onChange = options.onChange || function () {};
    this.natural = { w: 0, h: 0 };
    this.scale = 1;
    this.items = [];
    this.selected = null;
    this.pointers = {};
    this.gesture = null;
    this.placed = 0;
    this.bind();
  }

  Editor.prototype.setPhoto = function (src, done) {
    var self = this;
    this.img.onload = function () {
      self.natural = { w: self.img.naturalWidth, h: self.img.naturalHeight };
      self.layout();
      if (done) done(true);
    };
    this.img.onerror = function () { if (done) done(false); };
    this.img.src = src;
  };

  // Fit the photo into the stage; stickers follow since they live in shot pixels.
  Editor.prototype.layout = function () {
    if (!this.natural.w) return;
    var box = this.stage.getBoundingClientRect();
    this.scale = Math.min(box.width / this.natural.w, box.height / this.natural.h);
    this.frame.style.width = (this.natural.w * this.scale) + "px";
    this.frame.style.height = (this.natural.h * this.scale) + "px";
    this.items.forEach(this.render, this);
  };

  Editor.prototype.add = function (category, file, picture) {
    if (this.items.length >= MAX_STICKERS || !this.natural.w) return null;
    var longer = Math.max(this.natural.w, this.natural.h);
    var w = this.natural.w * 0.28;
    var h = w * picture.naturalHeight / picture.naturalWidth;
    if (h > this.natural.h * 0.5) { h = this.natural.h * 0.5; w = h * picture.naturalWidth / picture.naturalHeight; }
    // each new sticker a little off the previous one, so none hides another
    var shift = (this.placed++ % 5) * longer * 0.03;
    var item = {
      category: category,
      file: file,
      src: picture.src,
      cx: this.natural.w / 2 + shift,
      cy: this.natural.h / 2 + shift,
      w: w,
      h: h,
      r: 0
    };
    item.el = this.element(item);
    this.layer.appendChild(item.el);
    this.items.push(item);
    this.render(item);
    this.select(item);
    item.el.classList.add("pop");
    this.onChange();
    return item;
  };

  Editor.prototype.element = function (item) {
    var el = document.createElement("div");
    el.className = "sticker";
    var img = document.createElement("img");
    img.src = item.src;
    img.alt = "";
    var turn = document.createElement("div");
    turn.className = "handle handle-turn";
    turn.innerHTML = "&#10227;";
    var remove = document.createElement("div");
    remove.className = "handle handle-remove";
    remove.innerHTML = "&#10005;";
    el.appendChild(img);
    el.appendChild(turn);
    el.appendChild(remove);
    el._item = item;
    return el;
  };

  Editor.prototype.render = function (item) {
    var s = this.scale;
    var el = item.el;
    el.style.width = (item.w * s) + "px";
    el.style.height = (item.h * s) + "px";
    el.style.transform = "translate(" + ((item.cx - item.w / 2) * s) + "px," + ((item.cy - item.h / 2) * s) + "px) rotate(" + item.r + "deg)";
  };

  Editor.prototype.select = function (item) {
    if (this.selected && this.selected.el) this.selected.el.classList.remove("selected");
    this.selected = item;
    if (item) {
      item.el.classList.add("selected");
      this.layer.appendChild(item.el); // the touched sticker comes to the top
      this.items.splice(this.items.indexOf(item), 1);
      this.items.push(item);
    }
  };

  Editor.prototype.remove = function (item) {
    item.el.remove();
    this.items.splice(this.items.indexOf(item), 1);
    if (this.selected === item) this.selected = null;
    this.onChange();
  };

  Editor.prototype.clear = function () {
    this.items.slice().forEach(this.remove, this);
    this.placed = 0;
  };

  Editor.prototype.centreOnScreen = function (item) {
    var box = this.frame.getBoundingClientRect();
    return { x: box.left + item.cx * this.scale, y: box.top + item.cy * this.scale };
  };

  function pointerList(map) {
    return Object.keys(map).map(function (k) { return map[k]; });
  }

  Editor.prototype.bind = function () {
    var self = this;
    this.stage.addEventListener("pointerdown", function (e) {
      e.preventDefault();
      var stickerEl = e.target.closest ? e.target.closest(".sticker") : null;
      self.pointers[e.pointerId] = { x: e.clientX, y: e.clientY };
      var count = Object.keys(self.pointers).length;
      if (count === 1) {
        if (!stickerEl) { self.select(null); self.gesture = null; return; }
        var item = stickerEl._item;
        if (e.target.classList.contains("handle-remove")) {
          self.remove(item);
          self.gesture = null;
          return;
        }
        self.select(item);
        var mode = e.target.classList.contains("handle-turn") ? "turn" : "move";
        self.begin(mode);
      } else if (count === 2 && self.selected) {
        self.begin("pinch");
      }
    });
    window.addEventListener("pointermove", function (e) {
      if (!self.pointers[e.pointerId]) return;
      self.pointers[e.pointerId] = { x: e.clientX, y: e.clientY };
      self.update();
    });
    function end(e) {
      if (!self.pointers[e.pointerId]) return;
      delete self.pointers[e.pointerId];
      var left = Object.keys(self.pointers).length;
      if (left === 1 && self.selected && self.gesture && self.gesture.mode === "pinch") self.begin("move");
      else if (left === 0) {
        if (self.gesture && self.gesture.changed) self.onChange();
        self.gesture = null;
      }
    }
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
    window.addEventListener("resize", function () { self.layout(); });
  };

  Editor.prototype.begin = function (mode) {
    var item = this.selected;
    var pts = pointerList(this.pointers);
    this.gesture = {
      mode: mode,
      item: item,
      start: { cx: item.cx, cy: item.cy, w: item.w, h: item.h, r: item.r },
      p0: pts[0],
      p1: pts[1],
      centre: this.centreOnScreen(item),
      changed: false
    };
  };

  Editor.prototype.update = function () {
    var g = this.gesture;
    if (!g) return;
    var item = g.item;
    var s = this.scale;
    var pts = pointerList(this.pointers);
    var k = 1, turn = 0, dx = 0, dy = 0;
    if (g.mode === "move") {
      dx = (pts[0].x - g.p0.x) / s;
      dy = (pts[0].y - g.p0.y) / s;
    } else if (g.mode === "turn") {
      var v0 = { x: g.p0.x - g.centre.x, y: g.p0.y - g.centre.y };
      var v = { x: pts[0].x - g.centre.x, y: pts[0].y - g.centre.y };
      k = Math.hypot(v.x, v.y) / Math.max(1, Math.hypot(v0.x, v0.y));
      turn = (Math.atan2(v.y, v.x) - Math.atan2(v0.y, v0.x)) * 180 / Math.PI;
    } else if (g.mode === "pinch" && pts.length >= 2) {
      var a0 = { x: g.p1.x - g.p0.x, y: g.p1.y - g.p0.y };
      var a = { x: pts[1].x - pts[0].x, y: pts[1].y - pts[0].y };
      k = Math.hypot(a.x, a.y) / Math.max(1, Math.hypot(a0.x, a0.y));
      turn = (Math.atan2(a.y, a.x) - Math.atan2(a0.y, a0.x)) * 180 / Math.PI;
      dx = ((pts[0].x + pts[1].x) - (g.p0.x + g.p1.x)) / 2 / s;
      dy = ((pts[0].y + pts[1].y) - (g.p0.y + g.p1.y)) / 2 / s;
    }
    var longer = Math.max(this.natural.w, this.natural.h);
    var size = Math.max(g.start.w, g.start.h);
    k = Math.min(Math.max(k, longer * MIN_SIZE / size), longer * MAX_SIZE / size);
    item.w = g.start.w * k;
    item.h = g.start.h * k;
    item.cx = g.start.cx + dx;
    item.cy = g.start.cy + dy;
    var r = g.start.r + turn;
    r = ((r % 360) + 540) % 360 - 180; // -180 .. 180
    item.r = Math.round(r * 10) / 10;
    g.changed = true;
    this.render(item);
  };

  // The seven-field gadget list: category_file_x_y_w_h_r, gadgets joined by "|".
  Editor.prototype.gadgetList = function () {
    return this.items.map(function (item) {
      var w = Math.round(item.w), h = Math.round(item.h);
      return [
        String(item.category),
        Velano.encodeText(item.file),
        Velano.gadgetNumber(item.cx - item.w / 2),
        Velano.gadgetNumber(item.cy - item.h / 2),
        Velano.gadgetNumber(w),
        Velano.gadgetNumber(h),
        Velano.gadgetNumber(item.r, 1)
      ].join("_");
    }).join("|");
  };

  return { Editor: Editor };
})();
