(function () {
  var root = document.documentElement;
  root.classList.add("js");
  var reduced = !!(window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches);

  var bar = document.getElementById("progress");
  function progress() {
    var max = root.scrollHeight - root.clientHeight;
    if (bar) bar.style.width = (max > 0 ? root.scrollTop / max * 100 : 0) + "%";
  }
  window.addEventListener("scroll", progress, { passive: true });
  progress();

  var links = {};
  Array.prototype.forEach.call(document.querySelectorAll("[data-nav]"), function (a) { links[a.dataset.nav] = a; });
  var strip = document.querySelector(".links");
  if ("IntersectionObserver" in window) {
    var current = null;
    var observer = new IntersectionObserver(function (entries) {
      entries.forEach(function (e) {
        if (!e.isIntersecting) return;
        var a = links[e.target.id];
        if (!a || a === current) return;
        if (current) current.classList.remove("on");
        a.classList.add("on");
        current = a;
        if (strip && strip.scrollWidth > strip.clientWidth) {
          var left = a.offsetLeft - strip.offsetLeft - (strip.clientWidth - a.offsetWidth) / 2;
          strip.scrollTo({ left: left, behavior: reduced ? "auto" : "smooth" });
        }
      });
    }, { rootMargin: "-45% 0px -50% 0px" });
    Array.prototype.forEach.call(document.querySelectorAll("section[id], header[id]"), function (s) { observer.observe(s); });
  }

  var search = document.getElementById("qa-search");
  var chips = document.querySelectorAll("[data-tag]");
  var items = document.querySelectorAll(".qa-list details");
  var groups = document.querySelectorAll(".seg-group");
  var count = document.getElementById("qa-count");
  var none = document.getElementById("qa-none");
  var tag = "";
  function filter() {
    var q = search ? search.value.trim().toLowerCase() : "";
    var shown = 0;
    Array.prototype.forEach.call(items, function (d) {
      var okTag = !tag || ("|" + (d.dataset.tags || "") + "|").indexOf("|" + tag + "|") >= 0;
      var okText = !q || d.textContent.toLowerCase().indexOf(q) >= 0;
      var show = okTag && okText;
      d.hidden = !show;
      if (show) {
        shown++;
        if (q) d.open = true;
      }
    });
    Array.prototype.forEach.call(groups, function (g) {
      g.hidden = !g.querySelector("details:not([hidden])");
    });
    if (count) count.textContent = count.dataset.label + " " + shown + " / " + count.dataset.total;
    if (none) none.hidden = shown !== 0;
  }
  if (search) search.addEventListener("input", filter);
  Array.prototype.forEach.call(chips, function (c) {
    c.addEventListener("click", function () {
      tag = c.dataset.tag || "";
      Array.prototype.forEach.call(chips, function (o) { o.classList.toggle("on", o === c); });
      filter();
    });
  });
  Array.prototype.forEach.call(document.querySelectorAll("[data-open]"), function (b) {
    b.addEventListener("click", function () {
      var open = b.dataset.open === "1";
      Array.prototype.forEach.call(items, function (d) { if (!d.hidden) d.open = open; });
    });
  });

  function pretty(x) {
    return x.toLocaleString("zh-CN", { maximumFractionDigits: Math.abs(x) < 100 ? 1 : 0 });
  }
  Array.prototype.forEach.call(document.querySelectorAll("[data-calc]"), function (calc) {
    var inputs = calc.querySelectorAll("input[type=range]");
    var rows = calc.querySelectorAll(".f-row");
    var formula = calc.querySelector(".formula");
    function compute() {
      var v = 1, values = [], terms = [];
      Array.prototype.forEach.call(inputs, function (input, k) {
        var x = Number(input.value);
        var pct = input.hasAttribute("data-percent");
        var shown = pct ? x + "%" : pretty(x);
        var out = input.parentNode.querySelector("output");
        if (out) out.textContent = shown;
        v = (k === 0 ? 1 : v) * (pct ? x / 100 : x);
        values.push(v);
        var stage = input.dataset.stage || "";
        // Texts of the report keep their direction to themselves (first strong isolate … pop).
        terms.push(stage ? shown + " \u2068" + stage + "\u2069" : shown);
      });
      var peak = Math.max.apply(null, values.concat([1e-6]));
      Array.prototype.forEach.call(rows, function (row, k) {
        var i = row.querySelector(".f-bar i");
        if (i) i.style.width = Math.max(2, values[k] / peak * 100) + "%";
        var val = row.querySelector(".f-val");
        if (val) val.textContent = pretty(values[k]);
      });
      if (formula) {
        var unit = calc.dataset.unit || "";
        formula.textContent = terms.join(" × ") + " = \u2068" + (calc.dataset.result || "") + "\u2069 " + pretty(v) + (unit ? " \u2068" + unit + "\u2069" : "");
      }
    }
    Array.prototype.forEach.call(inputs, function (input) { input.addEventListener("input", compute); });
    compute();
  });

  window.addEventListener("beforeprint", function () {
    Array.prototype.forEach.call(items, function (d) {
      d.dataset.was = d.open ? "1" : "";
      d.open = true;
      d.hidden = false;
    });
  });
  window.addEventListener("afterprint", function () {
    Array.prototype.forEach.call(items, function (d) { d.open = d.dataset.was === "1"; });
    filter();
  });
})();
