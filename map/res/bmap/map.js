// BMap.Map: the map on Leaflet, its tiles, its controls and overlays, and the
// page kept in place under it.
(function (B) {
  "use strict";
  var S = B._shared;
  // A line's handles show only while no more than this many of its points are
  // in view, and linger this long after the pointer left it (see Polyline).
  var HANDLE_LIMIT = 200;
  var HANDLE_LINGER_MS = 400;
  var NO_TILE = S.NO_TILE, LazySVG = S.LazySVG, Point = B.Point, addOutline = S.addOutline,
      fromLatLng = B._fromLatLng, toLatLng = B._toLatLng, toNumber = S.toNumber;

  function makeTiles(maxZoom) {
    var s = BMAP_DEPLOYMENT;
    if (!s.tileUrl) {
      return null;
    }
    return L.tileLayer(s.tileUrl, {
      attribution: s.tileAttribution || "",
      subdomains: s.tileSubdomains || "abc",
      maxZoom: maxZoom,
      maxNativeZoom: s.maxZoom || 19,
      errorTileUrl: NO_TILE
    });
  }

  // The map page lives inside the program's window, which holds the trace in
  // it: nothing on the map may navigate that page away. Links (the tile
  // credits) ask for a window of their own instead; a dropped file or a
  // browser context menu (with its "reload") are not for the map.
  function keepPageInPlace(lmap) {
    var el = lmap.getContainer();
    L.DomEvent.on(el, "click", function (e) {
      var a = e.target && e.target.closest ? e.target.closest("a[href]") : null;
      var href = a ? a.getAttribute("href") : "";
      if (href && href.charAt(0) !== "#") {
        L.DomEvent.preventDefault(e);
        window.open(a.href, "_blank", "noopener");
      }
    });
    L.DomEvent.on(el, "dragover drop contextmenu", L.DomEvent.preventDefault);
  }

  // ---- Map -----------------------------------------------------------------

  function Map(container, opts) {
    var el = typeof container === "string" ? document.getElementById(container) : container;
    if (!el) {
      throw new Error("BMap.Map: no element " + String(container));
    }
    opts = opts || {};
    // The tiles' own deepest level is BMAP_DEPLOYMENT.maxZoom; beyond it they are enlarged.
    var maxZoom = opts.maxZoom || 19;
    // Zoom animation is off: a view set by a script while a hand zoom is still
    // animating would otherwise be undone when the animation ends.
    this._map = L.map(el, {
      zoomControl: false,
      attributionControl: true,
      scrollWheelZoom: false,
      zoomAnimation: false,
      // Tiles show at once: a fade needs animation frames, which a hidden or
      // throttled view may not get, and would leave tiles half transparent.
      fadeAnimation: false,
      minZoom: opts.minZoom || 3,
      maxZoom: maxZoom,
      renderer: new (LazySVG())()
    });
    this._map.attributionControl.addAttribution("Natural Earth");
    keepPageInPlace(this._map);
    this._outline = addOutline(this._map);
    this._tiles = makeTiles(maxZoom);
    if (this._tiles) {
      this._tiles.addTo(this._map);
    }
    this._mapType = BMAP_NORMAL_MAP;
    // The centre last asked for, while the view has not moved since: Leaflet
    // moves in whole pixels, so its own centre is only that close.
    this._exactCenter = null;
    this._map.on("movestart zoomstart resize", function () { this._exactCenter = null; }, this);
    this._city = "";
    // Sets keep the order things were added in and forget one in constant time,
    // so clearing a trace of many thousand lines stays quick.
    this._overlays = new Set();
    this._controls = [];
    this._lines = new Set();          // lines on the map, redrawn on zoom
    this._editingLines = new Set();   // of those, the editable ones
    this._pointerLine = null;         // the editable line under the pointer
    this._pointerAway = null;         // timer that lets it go
    this._handlesPending = false;
    this._map.on("zoomend", function () {
      this._lines.forEach(function (line) { line._redraw(); });
    }, this);
    this._map.on("moveend", this._refreshHandles, this);
  }

  // Editable lines tell the map when they start and stop editing, so that it
  // can share out the handles; see Polyline.
  Map.prototype._lineEditing = function (line, on) {
    if (on) {
      this._editingLines.add(line);
    } else {
      this._editingLines.delete(line);
      if (this._pointerLine === line) {
        this._pointerLine = null;
      }
    }
    this._scheduleHandles();
  };
  // The pointer came onto an editable line or one of its handles: that
  // line's handles show, the map's other lines stay plain lines.
  Map.prototype._pointerOn = function (line) {
    clearTimeout(this._pointerAway);
    this._pointerAway = null;
    if (this._pointerLine !== line) {
      this._pointerLine = line;
      this._scheduleHandles();
    }
  };
  // The pointer left it: its handles go a moment later, unless the pointer
  // comes back (onto a handle, say) or a drag is under way.
  Map.prototype._pointerOff = function (line) {
    if (this._pointerLine !== line) {
      return;
    }
    clearTimeout(this._pointerAway);
    var self = this;
    this._pointerAway = setTimeout(function () {
      self._pointerAway = null;
      if (self._pointerLine === line && !line._drag) {
        self._pointerLine = null;
        self._scheduleHandles();
      }
    }, HANDLE_LINGER_MS);
  };
  // Handles are laid out once after a burst of changes (a whole played track
  // being cleared is thousands of them), not once per change.
  Map.prototype._scheduleHandles = function () {
    if (this._handlesPending) {
      return;
    }
    this._handlesPending = true;
    var self = this;
    setTimeout(function () {
      self._handlesPending = false;
      self._refreshHandles();
    }, 0);
  };
  Map.prototype._refreshHandles = function () {
    if (!this._map._loaded || this._editingLines.size === 0) {
      return;
    }
    var bounds = this._map.getBounds().pad(0.1);
    var pointed = this._pointerLine;
    var found = pointed ? pointed._pointsIn(bounds, HANDLE_LIMIT) : [];
    if (found.length > HANDLE_LIMIT) {
      found = [];
    }
    this._editingLines.forEach(function (line) {
      line._showHandles(line === pointed ? found : []);
    });
  };

  Map.prototype.getLeafletMap = function () { return this._map; };
  Map.prototype.getContainer = function () { return this._map.getContainer(); };

  Map.prototype.centerAndZoom = function (point, zoom) {
    var z = zoom === undefined || zoom === null ? this.getZoom() : Math.round(toNumber(zoom));
    if (!isFinite(z)) {
      throw new TypeError("BMap.Map.centerAndZoom: zoom must be a number, got " + String(zoom));
    }
    if (point) {
      this._map.setView(toLatLng(point), z, { animate: false });
      this._exactCenter = new Point(point.lng, point.lat);
    } else if (this._map._loaded) {
      this._map.setZoom(z, { animate: false });
    }
  };
  Map.prototype.setCenter = function (point) {
    this.centerAndZoom(point, this.getZoom());
  };
  Map.prototype.panTo = function (point) {
    this._map.panTo(toLatLng(point));
  };
  Map.prototype.setZoom = function (zoom) {
    this._map.setZoom(Math.round(toNumber(zoom)), { animate: false });
  };
  Map.prototype.zoomIn = function () { this._map.zoomIn(); };
  Map.prototype.zoomOut = function () { this._map.zoomOut(); };
  // The zoom level in use, or undefined before the first centerAndZoom.
  Map.prototype.getZoom = function () {
    return this._map._loaded ? this._map.getZoom() : undefined;
  };
  // The centre as a BMap.Point, or null before the first centerAndZoom.
  Map.prototype.getCenter = function () {
    if (!this._map._loaded) {
      return null;
    }
    return this._exactCenter ? new Point(this._exactCenter.lng, this._exactCenter.lat)
                             : fromLatLng(this._map.getCenter());
  };
  Map.prototype.getBounds = function () {
    var b = this._map.getBounds();
    return { sw: fromLatLng(b.getSouthWest()), ne: fromLatLng(b.getNorthEast()) };
  };
  Map.prototype.pointToPixel = function (point) {
    var p = this._map.latLngToContainerPoint(toLatLng(point));
    return { x: p.x, y: p.y };
  };
  Map.prototype.pixelToPoint = function (pixel) {
    return fromLatLng(this._map.containerPointToLatLng(L.point(pixel.x, pixel.y)));
  };

  // Kept for the page; the tiles are the same everywhere.
  Map.prototype.setCurrentCity = function (name) { this._city = String(name); };
  Map.prototype.getCurrentCity = function () { return this._city; };

  Map.prototype.enableScrollWheelZoom = function () { this._map.scrollWheelZoom.enable(); };
  Map.prototype.disableScrollWheelZoom = function () { this._map.scrollWheelZoom.disable(); };
  Map.prototype.enableDragging = function () { this._map.dragging.enable(); };
  Map.prototype.disableDragging = function () { this._map.dragging.disable(); };

  Map.prototype.setMapType = function (type) {
    var outlineOnly = type === BMAP_OUTLINE_MAP;
    this._mapType = outlineOnly ? BMAP_OUTLINE_MAP : BMAP_NORMAL_MAP;
    if (!this._tiles) {
      return;
    }
    if (outlineOnly && this._map.hasLayer(this._tiles)) {
      this._map.removeLayer(this._tiles);
    } else if (!outlineOnly && !this._map.hasLayer(this._tiles)) {
      this._tiles.addTo(this._map);
    }
    this._controls.forEach(function (c) { if (c._mapTypeChanged) { c._mapTypeChanged(this); } }, this);
  };
  Map.prototype.getMapType = function () { return this._mapType; };

  // The tiles anew from BMAP_DEPLOYMENT (another tile source was chosen), in
  // place: the view, the lines and the markers on the map stay as they are.
  Map.prototype.reloadTiles = function () {
    if (this._tiles && this._map.hasLayer(this._tiles)) {
      this._map.removeLayer(this._tiles);
    }
    this._tiles = makeTiles(this._map.getMaxZoom());
    if (this._tiles && this._mapType !== BMAP_OUTLINE_MAP) {
      this._tiles.addTo(this._map);
    }
    this._controls.forEach(function (c) { if (c._tilesChanged) { c._tilesChanged(this); } }, this);
  };

  Map.prototype.addControl = function (control) {
    if (this._controls.indexOf(control) >= 0) {
      return;
    }
    control.onAdd(this);
    this._controls.push(control);
  };
  Map.prototype.removeControl = function (control) {
    var i = this._controls.indexOf(control);
    if (i < 0) {
      return;
    }
    this._controls.splice(i, 1);
    control.onRemove(this);
  };

  Map.prototype.addOverlay = function (overlay) {
    if (!overlay || this._overlays.has(overlay)) {
      return;
    }
    if (overlay._bmap && overlay._bmap !== this) {
      overlay._bmap.removeOverlay(overlay);
    }
    this._overlays.add(overlay);
    overlay._bmap = this;
    overlay.onAdd(this);
  };
  Map.prototype.removeOverlay = function (overlay) {
    if (!this._overlays.has(overlay)) {
      return;
    }
    this._overlays.delete(overlay);
    overlay.onRemove(this);
    overlay._bmap = null;
  };
  Map.prototype.clearOverlays = function () {
    Array.from(this._overlays).forEach(this.removeOverlay, this);
  };
  Map.prototype.getOverlays = function () { return Array.from(this._overlays); };

  // A plain summary, so that the page's state can be read as JSON.
  Map.prototype.toJSON = function () {
    return { center: this.getCenter(), zoom: this.getZoom(), mapType: this._mapType,
             city: this._city, overlays: this._overlays.size,
             controls: this._controls.map(function (c) { return c.kind; }) };
  };

  S.makeTiles = makeTiles;
  B.Map = Map;
})(BMap);
