// The page's own texts in the window's language. The window hands the
// translations over as data, one JSON text of {"text as written": "its
// translation"} pairs, through setPageTexts; they are put in place of the
// page's texts and titles, also of those the map library writes later (a
// control's title changes as it is clicked), and of the page's alerts. With
// no call, or an empty table, the page reads as written.
var pageTexts = {};
var pageTextsWatch = null;

function translatedText(text) {
  return Object.prototype.hasOwnProperty.call(pageTexts, text) ? pageTexts[text] : null;
}

// Puts the translations into the text nodes and titles below `root`.
function translateBelow(root) {
  if (!root) return;
  if (root.nodeType === Node.TEXT_NODE) {
    var t = translatedText(root.nodeValue);
    if (t !== null) root.nodeValue = t;
    return;
  }
  if (root.nodeType !== Node.ELEMENT_NODE) return;
  var title = root.getAttribute("title");
  if (title !== null) {
    var tt = translatedText(title);
    if (tt !== null) root.setAttribute("title", tt);
  }
  for (var c = root.firstChild; c; c = c.nextSibling) translateBelow(c);
}

// Takes the table (a JSON text) and applies it now and to what comes later.
// Returns the number of texts in the table.
function setPageTexts(json) {
  var table = JSON.parse(String(json));
  pageTexts = {};
  var n = 0;
  for (var k in table) {
    if (Object.prototype.hasOwnProperty.call(table, k) && typeof table[k] === "string") {
      pageTexts[k] = table[k];
      n++;
    }
  }
  translateBelow(document.body);
  if (!pageTextsWatch && window.MutationObserver) {
    pageTextsWatch = new MutationObserver(function (changes) {
      for (var i = 0; i < changes.length; i++) {
        var ch = changes[i];
        if (ch.type === "childList") {
          for (var j = 0; j < ch.addedNodes.length; j++) translateBelow(ch.addedNodes[j]);
        } else {
          translateBelow(ch.target);
        }
      }
    });
    pageTextsWatch.observe(document.body, { subtree: true, childList: true, characterData: true,
                                             attributes: true, attributeFilter: ["title"] });
  }
  return n;
}

// The page's alerts say their text in the window's language too.
(function () {
  var shown = window.alert.bind(window);
  window.alert = function (message) {
    var text = String(message);
    var t = translatedText(text);
    shown(t !== null ? t : text);
  };
})();
