/* On-screen keyboard and text fields of the PrepareEmail, PrepareFacebook and PrepareSms
 * pages. Fields are plain elements (no <input>): no system keyboard, no selection handles,
 * no autocomplete popping up over the kiosk. */
var Keyboard = (function () {
  "use strict";

  var BACK = "\u232B";

  var layouts = {
    email: {
      main: [
        "1 2 3 4 5 6 7 8 9 0",
        "q w e r t y u i o p",
        "a s d f g h j k l @",
        "z x c v b n m . - _ " + BACK
      ],
      shortcuts: ["@gmail.com", "@wp.pl", "@o2.pl", "@onet.pl", "@interia.pl", ".pl", ".com"]
    },
    text: {
      abc: [
        "1 2 3 4 5 6 7 8 9 0",
        "q w e r t y u i o p",
        "a s d f g h j k l",
        "{shift} z x c v b n m " + BACK,
        "{sym} {pl} {space} @ ."
      ],
      pl: [
        "1 2 3 4 5 6 7 8 9 0",
        "\u0105 \u0107 \u0119 \u0142 \u0144",
        "\u00F3 \u015B \u017A \u017C",
        "{shift} - _ ' " + BACK,
        "{sym} {abc} {space} @ ."
      ],
      sym: [
        "1 2 3 4 5 6 7 8 9 0",
        "! # $ % & * ( ) = +",
        "? / : ; , ' \" ~ ^",
        "- _ < > [ ] { } " + BACK,
        "{abc} {pl} {space} @ ."
      ]
    },
    phone: {
      main: ["1 2 3", "4 5 6", "7 8 9", "+ 0 " + BACK]
    }
  };

  var captions = {
    "{shift}": "\u21E7",
    "{sym}": "#+=",
    "{pl}": "\u0105\u0119\u015B",
    "{abc}": "abc",
    "{space}": "spacja"
  };

  // A text field: the element shows the value (or dots for a secret) and a caret.
  function Field(element, options) {
    this.el = element;
    this.options = options || {};
    this.value = "";
    this.revealed = false;
    this.el.classList.add("field");
    this.textEl = document.createElement("span");
    this.textEl.className = "field-text";
    this.caretEl = document.createElement("i");
    this.caretEl.className = "caret";
    this.placeholderEl = document.createElement("span");
    this.placeholderEl.className = "field-placeholder";
    this.placeholderEl.textContent = this.options.placeholder || "";
    this.el.appendChild(this.placeholderEl);
    this.el.appendChild(this.textEl);
    this.el.appendChild(this.caretEl);
    this.render();
  }
  Field.prototype.render = function () {
    var shown = this.value;
    if (this.options.secret && !this.revealed) shown = this.value.replace(/./g, "\u2022");
    if (this.options.format) shown = this.options.format(shown);
    this.textEl.textContent = shown;
    this.placeholderEl.style.display = this.value ? "none" : "";
    this.el.classList.toggle("filled", !!this.value);
    this.fit();
    this.el.scrollLeft = this.el.scrollWidth;
    if (this.options.onChange) this.options.onChange(this.value);
  };
  // A long entry shrinks its type (down to 55 %) before it scrolls, so a whole e-mail
  // address stays readable for the guest to check.
  Field.prototype.fit = function () {
    this.textEl.style.fontSize = "";
    var room = this.el.clientWidth - 2 * parseFloat(getComputedStyle(this.el).paddingLeft) - 8;
    var wide = this.textEl.scrollWidth;
    if (wide > room && room > 0)
      this.textEl.style.fontSize = Math.max(0.55, room / wide) * 100 + "%";
  };
  Field.prototype.insert = function (text) {
    var max = this.options.max || 80;
    if (this.options.accept && !this.options.accept(this.value, text)) return;
    this.value = (this.value + text).slice(0, max);
    this.render();
  };
  Field.prototype.back = function () {
    this.value = Array.from(this.value).slice(0, -1).join("");
    this.render();
  };
  Field.prototype.clear = function () {
    this.value = "";
    this.render();
  };

  // Builds the keyboard of the given kind ("email", "text", "phone") into container;
  // keys go to the active field.
  function Board(container, kind) {
    this.container = container;
    this.kind = kind;
    this.layer = kind === "text" ? "abc" : "main";
    this.shift = false;
    this.fields = [];
    this.active = null;
    this.container.classList.add("keyboard", "kb-" + kind);
    this.draw();
  }
  Board.prototype.addField = function (field) {
    var self = this;
    this.fields.push(field);
    field.el.addEventListener("click", function (e) {
      e.preventDefault();
      self.focus(field);
    });
    if (!this.active) this.focus(field);
  };
  Board.prototype.focus = function (field) {
    this.fields.forEach(function (f) { f.el.classList.remove("active"); });
    field.el.classList.add("active");
    this.active = field;
  };
  Board.prototype.draw = function () {
    var self = this;
    var layout = layouts[this.kind];
    this.container.innerHTML = "";
    (layout[this.layer] || layout.main).forEach(function (row) {
      var rowEl = document.createElement("div");
      rowEl.className = "kb-row";
      row.split(" ").forEach(function (key) {
        if (!key) return;
        rowEl.appendChild(self.keyElement(key));
      });
      self.container.appendChild(rowEl);
    });
    if (layout.shortcuts) {
      var rowEl = document.createElement("div");
      rowEl.className = "kb-row kb-shortcuts";
      layout.shortcuts.forEach(function (s) { rowEl.appendChild(self.keyElement(s, true)); });
      this.container.appendChild(rowEl);
    }
  };
  Board.prototype.keyElement = function (key, shortcut) {
    var self = this;
    var el = document.createElement("button");
    el.className = "key";
    var special = /^\{.+\}$/.test(key);
    var text = captions[key] || key;
    if (!special && this.shift && key.length === 1) text = key.toUpperCase();
    el.textContent = text;
    el.setAttribute("data-key", key);
    if (special || key === BACK) el.classList.add("key-fn");
    if (key === "{space}") el.classList.add("key-space");
    if (key === "{shift}" && this.shift) el.classList.add("on");
    if (shortcut) el.classList.add("key-short");
    el.addEventListener("click", function (e) {
      e.preventDefault();
      self.press(key);
      el.classList.remove("hit");
      void el.offsetWidth;
      el.classList.add("hit");
    });
    return el;
  };
  Board.prototype.press = function (key) {
    var field = this.active;
    switch (key) {
    case "{shift}": this.shift = !this.shift; this.draw(); return;
    case "{sym}": this.layer = "sym"; this.draw(); return;
    case "{pl}": this.layer = "pl"; this.draw(); return;
    case "{abc}": this.layer = "abc"; this.draw(); return;
    }
    if (!field) return;
    if (key === BACK) { field.back(); return; }
    var text = key === "{space}" ? " " : key;
    if (this.shift && text.length === 1) {
      text = text.toUpperCase();
      this.shift = false;
      this.draw();
    }
    field.insert(text);
  };

  return { Field: Field, Board: Board, BACK: BACK };
})();
