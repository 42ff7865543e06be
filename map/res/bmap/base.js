// Our map library's base: the BMap namespace with its point, the event helper
// that overlays share, and what the library's other files share privately
// (BMap._shared). Loaded first of them (getscript.htm writes them in order).
var BMAP_ANCHOR_TOP_LEFT = 0;
var BMAP_ANCHOR_TOP_RIGHT = 1;
var BMAP_ANCHOR_BOTTOM_LEFT = 2;
var BMAP_ANCHOR_BOTTOM_RIGHT = 3;
var BMAP_NORMAL_MAP = "normal";
var BMAP_OUTLINE_MAP = "outline";

var BMap = (function () {
  "use strict";

  var SEA_COLOR = "#aad3df";
  var LAND_COLOR = "#f2efe9";
  var BORDER_COLOR = "#9e9e9e";
  // A transparent pixel in place of a tile that failed, so the outline shows through.
  var NO_TILE = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
  var ANCHORS = ["topleft", "topright", "bottomleft", "bottomright"];

  function toNumber(value) {
    if (typeof value === "number") {
      return value;
    }
    var text = String(value).trim();
    return text === "" ? NaN : Number(text);
  }

  // Leaflet classes of our own are made on first use: Leaflet itself is loaded
  // only after this script has run.
  function lazyClass(make) {
    var made = null;
    return function () { return made || (made = make()); };
  }

  function extend(child, parent) {
    child.prototype = Object.create(parent.prototype);
    child.prototype.constructor = child;
  }

  // ---- Point ---------------------------------------------------------------

  function Point(lng, lat) {
    var x = toNumber(lng);
    var y = toNumber(lat);
    if (!isFinite(x) || !isFinite(y)) {
      throw new TypeError("BMap.Point: longitude and latitude must be numbers, got " +
                          String(lng) + ", " + String(lat));
    }
    this.lng = x;
    this.lat = y;
  }
  Point.prototype.equals = function (other) {
    return !!other && other.lng === this.lng && other.lat === this.lat;
  };
  function toLatLng(point) {
    return L.latLng(point.lat, point.lng);
  }
  function fromLatLng(latlng) {
    return new Point(latlng.lng, latlng.lat);
  }

  // ---- Tiny event helper shared by overlays --------------------------------

  function Events() {}
  Events.prototype.addEventListener = function (type, fn) {
    this._listeners = this._listeners || {};
    (this._listeners[type] = this._listeners[type] || []).push(fn);
  };
  Events.prototype.removeEventListener = function (type, fn) {
    var list = this._listeners && this._listeners[type];
    if (list) {
      var i = list.indexOf(fn);
      if (i >= 0) {
        list.splice(i, 1);
      }
    }
  };
  Events.prototype.dispatchEvent = function (type, data) {
    var list = this._listeners && this._listeners[type];
    if (!list) {
      return;
    }
    var event = { type: type, target: this, data: data };
    list.slice(0).forEach(function (fn) { fn.call(this, event); }, this);
  };

  return {
    Point: Point,
    Events: Events,
    _toLatLng: toLatLng,
    _fromLatLng: fromLatLng,
    _extend: extend,
    // Private to the library's files.
    _shared: {
      SEA_COLOR: SEA_COLOR,
      LAND_COLOR: LAND_COLOR,
      BORDER_COLOR: BORDER_COLOR,
      NO_TILE: NO_TILE,
      ANCHORS: ANCHORS,
      toNumber: toNumber,
      lazyClass: lazyClass
    }
  };
})();
