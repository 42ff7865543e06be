// The map's controls (BMap.NavigationControl, ScaleControl, MapTypeControl,
// OverviewMapControl), each wrapping one Leaflet control.
(function (B) {
  "use strict";
  var S = B._shared;
  var ANCHORS = S.ANCHORS, addOutline = S.addOutline, extend = B._extend, lazyClass = S.lazyClass,
      makeTiles = S.makeTiles;

  // ---- Controls ------------------------------------------------------------
  // Each control wraps one Leaflet control; onAdd/onRemove undo each other.

  function Control(kind, defaultAnchor, opts) {
    opts = opts || {};
    this.kind = kind;
    this.anchor = opts.anchor !== undefined ? opts.anchor : defaultAnchor;
    this._control = null;
  }
  Control.prototype._position = function () {
    return ANCHORS[this.anchor] || ANCHORS[0];
  };
  Control.prototype._make = function () { throw new Error("abstract"); };
  Control.prototype.onAdd = function (bmap) {
    this._control = this._make(bmap);
    this._control.addTo(bmap._map);
  };
  Control.prototype.onRemove = function () {
    this._control.remove();
    this._control = null;
  };
  Control.prototype.getContainer = function () {
    return this._control ? this._control.getContainer() : null;
  };

  // Zoom in and out buttons.
  function NavigationControl(opts) { Control.call(this, "NavigationControl", BMAP_ANCHOR_TOP_LEFT, opts); }
  extend(NavigationControl, Control);
  NavigationControl.prototype._make = function () {
    return L.control.zoom({ position: this._position(), zoomInTitle: "放大", zoomOutTitle: "缩小" });
  };

  // Metric scale bar.
  function ScaleControl(opts) { Control.call(this, "ScaleControl", BMAP_ANCHOR_BOTTOM_LEFT, opts); }
  extend(ScaleControl, Control);
  ScaleControl.prototype._make = function () {
    return L.control.scale({ position: this._position(), imperial: false, maxWidth: 120 });
  };

  // Two buttons: the tiled map, or the built-in outline alone.
  var MapTypeLeaflet = lazyClass(function () { return L.Control.extend({
    onAdd: function () {
      var bmap = this.options.bmap;
      var box = L.DomUtil.create("div", "leaflet-bar bmap-maptype");
      box.style.background = "#fff";
      box.style.display = "flex";
      this._buttons = {};
      [[BMAP_NORMAL_MAP, "地图", "显示地图"], [BMAP_OUTLINE_MAP, "轮廓", "只显示内置的世界轮廓"]].forEach(function (t) {
        var a = L.DomUtil.create("a", "bmap-maptype-" + t[0], box);
        a.href = "#";
        a.textContent = t[1];
        a.title = t[2];
        a.setAttribute("role", "button");
        a.style.width = "auto";
        a.style.padding = "0 8px";
        a.style.border = "none";
        L.DomEvent.on(a, "click", function (e) {
          L.DomEvent.preventDefault(e);
          bmap.setMapType(t[0]);
        });
        this._buttons[t[0]] = a;
      }, this);
      L.DomEvent.disableClickPropagation(box);
      this.update(bmap.getMapType());
      return box;
    },
    update: function (type) {
      Object.keys(this._buttons).forEach(function (k) {
        var on = k === type;
        this._buttons[k].style.fontWeight = on ? "bold" : "normal";
        this._buttons[k].style.background = on ? "#e6eefc" : "#fff";
      }, this);
    }
  }); });
  function MapTypeControl(opts) { Control.call(this, "MapTypeControl", BMAP_ANCHOR_TOP_RIGHT, opts); }
  extend(MapTypeControl, Control);
  MapTypeControl.prototype._make = function (bmap) {
    var Made = MapTypeLeaflet();
    return new Made({ position: this._position(), bmap: bmap });
  };
  MapTypeControl.prototype._mapTypeChanged = function (bmap) {
    if (this._control) {
      this._control.update(bmap.getMapType());
    }
  };

  // A small map of the wider area with the main map's view outlined on it.
  // Clicking it centres the main map there; the corner button folds it away.
  var OverviewLeaflet = lazyClass(function () { return L.Control.extend({
    onAdd: function (lmap) {
      var box = L.DomUtil.create("div", "leaflet-bar bmap-overview");
      box.style.background = "#fff";
      box.style.position = "relative";
      var view = L.DomUtil.create("div", "bmap-overview-map", box);
      view.style.width = "150px";
      view.style.height = "110px";
      var toggle = L.DomUtil.create("a", "bmap-overview-toggle", box);
      toggle.href = "#";
      toggle.title = "收起鹰眼";
      toggle.textContent = "\u2198";
      toggle.style.cssText = "position:absolute;right:0;bottom:0;width:18px;height:18px;" +
        "line-height:18px;font-size:12px;z-index:1000;border:none;border-radius:0;";
      L.DomEvent.disableClickPropagation(box);
      L.DomEvent.disableScrollPropagation(box);

      this._main = lmap;
      this._viewEl = view;
      this._mini = L.map(view, {
        attributionControl: false, zoomControl: false, dragging: false,
        scrollWheelZoom: false, doubleClickZoom: false, boxZoom: false,
        keyboard: false, touchZoom: false, zoomAnimation: false, fadeAnimation: false
      });
      this._outline = addOutline(this._mini);
      this._tiles = makeTiles(lmap.getMaxZoom());
      if (this._tiles) {
        this._tiles.addTo(this._mini);
      }
      this._frame = L.rectangle([[0, 0], [0, 0]], {
        color: "#3366ff", weight: 1, fillOpacity: 0.15, interactive: false
      }).addTo(this._mini);
      this._mini.on("click", function (e) { lmap.panTo(e.latlng); });
      L.DomEvent.on(toggle, "click", function (e) {
        L.DomEvent.preventDefault(e);
        this.setOpen(view.style.display === "none");
      }, this);
      this._toggle = toggle;
      lmap.on("moveend", this._sync, this);
      lmap.on("resize", this._resized, this);
      return box;
    },
    onRemove: function (lmap) {
      lmap.off("moveend", this._sync, this);
      lmap.off("resize", this._resized, this);
      this._mini.remove();
      this._mini = null;
    },
    reloadTiles: function (on) {
      if (this._tiles && this._mini.hasLayer(this._tiles)) {
        this._mini.removeLayer(this._tiles);
      }
      this._tiles = makeTiles(this._main.getMaxZoom());
      this.showTiles(on);
    },
    showTiles: function (on) {
      if (!this._tiles) {
        return;
      }
      if (on && !this._mini.hasLayer(this._tiles)) {
        this._tiles.addTo(this._mini);
      } else if (!on && this._mini.hasLayer(this._tiles)) {
        this._mini.removeLayer(this._tiles);
      }
      this._sync();
    },
    setOpen: function (open) {
      this._viewEl.style.display = open ? "" : "none";
      this._toggle.textContent = open ? "\u2198" : "\u2196";
      this._toggle.title = open ? "收起鹰眼" : "展开鹰眼";
      this._toggle.style.position = open ? "absolute" : "static";
      if (open) {
        this._mini.invalidateSize();
        this._sync();
      }
    },
    // Only when the page's size may have changed: asking for the size makes the
    // browser lay the page out, which costs more the more lines it holds.
    _resized: function () {
      this._mini.invalidateSize();
      this._sync();
    },
    _sync: function () {
      if (!this._main._loaded || this._viewEl.style.display === "none") {
        return;
      }
      var zoom = Math.max(0, this._main.getZoom() - 5);
      this._mini.setView(this._main.getCenter(), zoom, { animate: false });
      this._frame.setBounds(this._main.getBounds());
    }
  }); });
  function OverviewMapControl(opts) { Control.call(this, "OverviewMapControl", BMAP_ANCHOR_BOTTOM_RIGHT, opts); }
  extend(OverviewMapControl, Control);
  OverviewMapControl.prototype._make = function () {
    var Made = OverviewLeaflet();
    return new Made({ position: this._position() });
  };
  OverviewMapControl.prototype.onAdd = function (bmap) {
    Control.prototype.onAdd.call(this, bmap);
    this._control._resized();  // now in the page, it has a size
    this._mapTypeChanged(bmap);
  };
  OverviewMapControl.prototype._tilesChanged = function (bmap) {
    if (this._control) {
      this._control.reloadTiles(bmap.getMapType() !== BMAP_OUTLINE_MAP);
    }
  };
  OverviewMapControl.prototype._mapTypeChanged = function (bmap) {
    if (this._control) {
      this._control.showTiles(bmap.getMapType() !== BMAP_OUTLINE_MAP);
    }
  };

  B.Control = Control;
  B.NavigationControl = NavigationControl;
  B.ScaleControl = ScaleControl;
  B.MapTypeControl = MapTypeControl;
  B.OverviewMapControl = OverviewMapControl;
})(BMap);
