// BMap.Polyline: a line through points, with its editing.
(function (B) {
  "use strict";
  var S = B._shared;
  var Events = B.Events, TraceLine = S.TraceLine, extend = B._extend, fromLatLng = B._fromLatLng,
      toLatLng = B._toLatLng, toNumber = S.toNumber;

  // ---- Polyline --------------------------------------------------------------
  // A line through points, drawn with one Leaflet polyline. Subclasses change the
  // drawn path by overriding _pathLatLngs (CurveLine draws arcs).
  //
  // Editing: every point of the line can be dragged (pressing the line near a
  // point takes that point); pressing on the line away from its points adds a
  // point there and drags it. While the pointer is over an editable line, its
  // points lying in view get round handles, unless more than HANDLE_LIMIT of
  // them would be in view (the map shares the handles out, bmap/map.js);
  // otherwise a line is only its stroke.
  // A line of one point is drawn as a dot of the stroke's width.

  var HANDLE_SNAP_PX = 8;

  function Polyline(points, opts) {
    opts = opts || {};
    this._points = (points || []).slice(0);
    this._style = {
      color: opts.strokeColor || "blue",
      weight: opts.strokeWeight === undefined ? 3 : toNumber(opts.strokeWeight),
      opacity: opts.strokeOpacity === undefined ? 0.65 : toNumber(opts.strokeOpacity)
    };
    this._editing = false;
    this._bmap = null;
    this._line = null;
    this._handles = null;        // layer group while editing on a map
    this._handleMarkers = {};    // point index -> its handle
    this._handleKey = null;      // the indices the handles show, joined
    this._drag = null;
  }
  extend(Polyline, Events);

  Polyline.prototype.getPath = function () { return this._points.slice(0); };
  Polyline.prototype.setPath = function (points) {
    this._points = (points || []).slice(0);
    this._redraw();
    this._pointsChanged();
  };
  Polyline.prototype.getStrokeColor = function () { return this._style.color; };
  Polyline.prototype.getStrokeWeight = function () { return this._style.weight; };
  Polyline.prototype.getStrokeOpacity = function () { return this._style.opacity; };
  Polyline.prototype.setStrokeColor = function (c) { this._restyle({ color: String(c) }); };
  Polyline.prototype.setStrokeWeight = function (w) { this._restyle({ weight: toNumber(w) }); };
  Polyline.prototype.setStrokeOpacity = function (o) { this._restyle({ opacity: toNumber(o) }); };
  Polyline.prototype._restyle = function (style) {
    for (var k in style) {
      this._style[k] = style[k];
    }
    if (this._line) {
      this._line.setStyle({ color: this._style.color, weight: this._style.weight,
                            opacity: this._style.opacity });
    }
  };
  Polyline.prototype.isEditing = function () { return this._editing; };
  // The points of the path as drawn at the current zoom (arcs cut into pieces).
  Polyline.prototype.getDrawnPath = function () {
    return this._line ? this._line.getLatLngs().map(fromLatLng) : [];
  };
  Polyline.prototype.getMap = function () { return this._bmap; };

  // The drawn path for the given Leaflet map, plus for every drawn vertex the
  // index of the segment it belongs to. A straight line draws its points.
  Polyline.prototype._pathLatLngs = function () {
    var latlngs = this._points.map(toLatLng);
    var segments = latlngs.map(function (_, i) { return Math.max(0, i - 1); });
    if (latlngs.length === 1) {
      // A path of one point draws nothing; from a point to itself, a dot.
      latlngs.push(latlngs[0]);
      segments.push(0);
    }
    return { latlngs: latlngs, segments: segments };
  };

  Polyline.prototype.onAdd = function (bmap) {
    var lmap = bmap._map;
    var Line = TraceLine();
    this._line = new Line([], {
      color: this._style.color, weight: this._style.weight, opacity: this._style.opacity,
      interactive: true, bubblingMouseEvents: false, className: "bmap-line"
    });
    this._line.on("mousedown", this._onLineDown, this);
    this._line.on("mouseover", this._onPointerOn, this);
    this._line.on("mouseout", this._onPointerOff, this);
    this._line.addTo(lmap);
    bmap._lines.add(this);
    this._redraw();
    if (this._editing) {
      this._startEditing();
    }
  };
  Polyline.prototype.onRemove = function (bmap) {
    this._stopEditing();
    bmap._lines.delete(this);
    this._line.off("mousedown", this._onLineDown, this);
    this._line.off("mouseover", this._onPointerOn, this);
    this._line.off("mouseout", this._onPointerOff, this);
    this._line.remove();
    this._line = null;
  };

  Polyline.prototype.enableEditing = function () {
    if (this._editing) {
      return;
    }
    this._editing = true;
    if (this._line) {
      this._startEditing();
    }
  };
  Polyline.prototype.disableEditing = function () {
    if (!this._editing) {
      return;
    }
    this._editing = false;
    this._stopEditing();
  };

  Polyline.prototype._redraw = function () {
    if (!this._line) {
      return;
    }
    var path = this._pathLatLngs(this._bmap._map);
    this._segments = path.segments;
    if (!sameLatLngs(path.latlngs, this._line.getLatLngs())) {
      this._line.setLatLngs(path.latlngs);
    }
  };
  function sameLatLngs(a, b) {
    if (a.length !== b.length) {
      return false;
    }
    for (var i = 0; i < a.length; i++) {
      if (a[i].lat !== b[i].lat || a[i].lng !== b[i].lng) {
        return false;
      }
    }
    return true;
  }

  Polyline.prototype._startEditing = function () {
    this._handles = L.layerGroup().addTo(this._bmap._map);
    this._handleMarkers = {};
    this._handleKey = null;
    this._setCursor("move");
    this._bmap._lineEditing(this, true);
  };
  Polyline.prototype._stopEditing = function () {
    this._endDrag();
    if (!this._handles) {
      return;
    }
    this._bmap._lineEditing(this, false);
    this._handles.remove();
    this._handles = null;
    this._handleMarkers = {};
    this._handleKey = null;
    this._setCursor("");
  };
  Polyline.prototype._onPointerOn = function () {
    if (this._editing && this._bmap) {
      this._bmap._pointerOn(this);
    }
  };
  Polyline.prototype._onPointerOff = function () {
    if (this._bmap) {
      this._bmap._pointerOff(this);
    }
  };
  Polyline.prototype._pointsChanged = function () {
    this._handleKey = null;
    this._box = null;
    if (this._handles) {
      this._bmap._scheduleHandles();
    }
  };
  Polyline.prototype._setCursor = function (cursor) {
    var el = this._line ? this._line.getElement() : null;
    if (el) {
      el.style.cursor = cursor;
    }
  };

  // Indices of the points within bounds; stops once there are more than max.
  Polyline.prototype._pointsIn = function (bounds, max) {
    var found = [];
    if (this._points.length === 0) {
      return found;
    }
    if (!this._box) {
      this._box = L.latLngBounds(this._points.map(toLatLng));
    }
    if (!bounds.intersects(this._box)) {
      return found;
    }
    for (var i = 0; i < this._points.length && found.length <= max; i++) {
      if (bounds.contains(toLatLng(this._points[i]))) {
        found.push(i);
      }
    }
    return found;
  };
  // Shows handles at exactly these points (none for an empty list).
  Polyline.prototype._showHandles = function (indices) {
    if (!this._handles || this._drag) {
      return;
    }
    var key = indices.join(",");
    if (key === this._handleKey) {
      return;
    }
    this._handleKey = key;
    this._handles.clearLayers();
    this._handleMarkers = {};
    indices.forEach(function (index) {
      var h = L.circleMarker(toLatLng(this._points[index]), {
        radius: 5, color: this._style.color, weight: 2, fillColor: "#fff", fillOpacity: 1,
        bubblingMouseEvents: false, className: "bmap-handle"
      });
      h.on("mousedown", function (e) { this._beginDrag(index, e); }, this);
      h.on("mouseover", this._onPointerOn, this);
      h.on("mouseout", this._onPointerOff, this);
      this._handles.addLayer(h);
      this._handleMarkers[index] = h;
    }, this);
  };

  // Pressing the line: drag the point under the pointer, or add one there.
  Polyline.prototype._onLineDown = function (e) {
    if (!this._editing || this._points.length === 0) {
      return;
    }
    var lmap = this._bmap._map;
    var at = e.layerPoint;
    var nearest = -1;
    var best = HANDLE_SNAP_PX;
    for (var i = 0; i < this._points.length; i++) {
      var d = lmap.latLngToLayerPoint(toLatLng(this._points[i])).distanceTo(at);
      if (d <= best) {
        best = d;
        nearest = i;
      }
    }
    if (nearest < 0) {
      nearest = this._segmentAt(at) + 1;
      this._points.splice(nearest, 0, fromLatLng(e.latlng));
      this._redraw();
      this._pointsChanged();
    }
    this._beginDrag(nearest, e);
  };

  // The segment whose drawn part passes closest to a layer point.
  Polyline.prototype._segmentAt = function (at) {
    var lmap = this._bmap._map;
    var latlngs = this._line.getLatLngs();
    var best = Infinity;
    var segment = 0;
    for (var i = 1; i < latlngs.length; i++) {
      var d = L.LineUtil.pointToSegmentDistance(at, lmap.latLngToLayerPoint(latlngs[i - 1]),
                                                lmap.latLngToLayerPoint(latlngs[i]));
      if (d < best) {
        best = d;
        segment = this._segments[i];
      }
    }
    return Math.min(segment, Math.max(0, this._points.length - 2));
  };

  Polyline.prototype._beginDrag = function (index, e) {
    if (!this._editing) {
      return;
    }
    L.DomEvent.stop(e.originalEvent || e);
    var lmap = this._bmap._map;
    this._endDrag();
    this._drag = { index: index, wasDragging: lmap.dragging.enabled() };
    lmap.dragging.disable();
    lmap.on("mousemove", this._onDragMove, this);
    lmap.on("mouseup", this._onDragEnd, this);
    L.DomEvent.on(document, "mouseup", this._onDragEnd, this);
  };
  Polyline.prototype._onDragMove = function (e) {
    if (!this._drag) {
      return;
    }
    this._points[this._drag.index] = fromLatLng(e.latlng);
    this._redraw();
    var handle = this._handleMarkers[this._drag.index];
    if (handle) {
      handle.setLatLng(e.latlng);
    }
  };
  Polyline.prototype._onDragEnd = function () {
    if (this._drag) {
      this._endDrag();
      this._pointsChanged();
      this.dispatchEvent("lineupdate");
    }
  };
  Polyline.prototype._endDrag = function () {
    if (!this._drag) {
      return;
    }
    var lmap = this._bmap._map;
    lmap.off("mousemove", this._onDragMove, this);
    lmap.off("mouseup", this._onDragEnd, this);
    L.DomEvent.off(document, "mouseup", this._onDragEnd, this);
    if (this._drag.wasDragging) {
      lmap.dragging.enable();
    }
    this._drag = null;
  };

  Polyline.prototype.toJSON = function () {
    return { kind: this.kind || "Polyline", points: this._points.length, strokeColor: this._style.color,
             strokeWeight: this._style.weight, strokeOpacity: this._style.opacity,
             editing: this._editing, onMap: !!this._bmap };
  };

  B.Polyline = Polyline;
})(BMap);
