// The trace's view on the map page (loaded after the page's own scripts):
//
//  - two buttons under the zoom buttons: "跟随" (follow: the next point of a
//    growing trace, or the last one drawn, is shown at street level, zoom 16,
//    once; after that the user's zoom stands) and "全部" (the whole drawn
//    trace in view); followBaiduTrace(), which the window calls when a
//    playback starts, has its first point shown at street level the same way;
//  - a vehicle marker on the last point showBaiduTrace drew, turned to the
//    fix's course when the window gives it (a third argument, degrees from
//    north), else to the heading of the last segment of its piece of the
//    trace (never along a jump to a new piece); a start and an end marker on
//    the whole track that showAllBaiduTrace drew. Markers lie under the trace, take no clicks
//    and no drags and are no overlays of the page: the trace and its lines
//    stay as they are;
//  - the whole track (showWholeTrack, after showAllBaiduTrace) in a colour of
//    its own under the red trace, fitted into view and not editable: a click
//    on it, or on the trip's line, posts the nearest fix to the window
//    ("trackClick LNG LAT"), which seeks there; showWorld() for a map with
//    nothing to show yet;
//  - a note in the map, "地图图块无法加载", while tiles fail to load (no
//    network, a wrong address, a missing or broken file), the world outline
//    showing under it; it goes when tiles load again;
//  - the credits never run under the scale bar, and the controls' tips are
//    shown inside the map instead of as the browser's own tooltips, which
//    may reach out over the rest of the window.
//
// `traceView.state()` gives a plain summary for the window's tests.
var traceView = (function () {
  "use strict";
  var lmap = map.getLeafletMap();
  var container = lmap.getContainer();
  var FOLLOW_ZOOM = 16;
  var followPending = false;
  var vehicle = null;      // {marker, heading}
  var ends = [];           // start and end markers of a whole track
  var note = null;
  var noteShown = false;
  var buttons = {};
  var wholeLines = [];     // the lines the last showAllBaiduTrace drew
  var lastTrackClick = null;
  // The whole track: its own colour under the red trace played over it.
  var WHOLE_STYLE = { color: "#1565c0", weight: 4, opacity: 0.8 };

  // ---- markers -------------------------------------------------------------

  // Degrees clockwise from north, from a to b.
  function heading(a, b) {
    var r = Math.PI / 180;
    var y = Math.sin((b.lng - a.lng) * r) * Math.cos(b.lat * r);
    var x = Math.cos(a.lat * r) * Math.sin(b.lat * r) -
            Math.sin(a.lat * r) * Math.cos(b.lat * r) * Math.cos((b.lng - a.lng) * r);
    return (Math.atan2(y, x) / r + 360) % 360;
  }

  // Large enough for the arrow to show round the trace's handle on the point.
  function vehicleIcon(degrees) {
    return L.divIcon({
      className: "wayloom-vehicle",
      iconSize: [36, 36],
      iconAnchor: [18, 18],
      html: '<svg width="36" height="36" viewBox="-18 -18 36 36" style="transform: rotate(' +
            degrees.toFixed(1) + 'deg)"><circle r="16" fill="#ffffff" fill-opacity="0.85"/>' +
            '<path d="M0,-16 L11,13 L0,7 L-11,13 Z" fill="#1565c0" stroke="#0d3c78" stroke-width="1"/></svg>'
    });
  }

  function endIcon(text, colour) {
    return L.divIcon({
      className: "wayloom-trace-end",
      iconSize: [22, 22],
      iconAnchor: [11, 11],
      html: '<div style="width:20px;height:20px;border-radius:50%;border:1px solid #fff;background:' + colour +
            ';color:#fff;font:bold 12px/20px sans-serif;text-align:center">' + text + '</div>'
    });
  }

  // Under the trace's lines and their handles (the overlay pane is 400), over
  // the tiles: a marker never hides a point of the trace.
  var pane = lmap.createPane("wayloomMarkers");
  pane.style.zIndex = 390;
  pane.style.pointerEvents = "none";

  function marker(point, icon) {
    return L.marker(L.latLng(point.lat, point.lng), {
      icon: icon, pane: "wayloomMarkers", interactive: false, draggable: false, keyboard: false
    }).addTo(lmap);
  }

  // before: the point the trace went on from (null when this one starts a
  // piece); course: the fix's, or NaN when unknown.
  function placeVehicle(before, course) {
    var n = positions.length;
    if (n === 0) {
      return;
    }
    var last = positions[n - 1];
    var degrees = vehicle ? vehicle.heading : 0;
    if (isFinite(course)) {
      degrees = ((course % 360) + 360) % 360;
    } else if (before && !before.equals(last)) {
      degrees = heading(before, last);
    }
    if (vehicle) {
      vehicle.marker.setLatLng(L.latLng(last.lat, last.lng));
      if (degrees !== vehicle.heading) {
        vehicle.marker.setIcon(vehicleIcon(degrees));
      }
      vehicle.heading = degrees;
    } else {
      vehicle = { marker: marker(last, vehicleIcon(degrees)), heading: degrees };
    }
  }

  function removeMarkers() {
    if (vehicle) {
      vehicle.marker.remove();
      vehicle = null;
    }
    ends.forEach(function (m) { m.remove(); });
    ends = [];
  }

  // The ends of the track the next showAllBaiduTrace draws: the one loaded
  // since the last drawing, without the points played meanwhile.
  function placeEnds(track) {
    ends.forEach(function (m) { m.remove(); });
    ends = [];
    if (track.length === 0) {
      return;
    }
    ends.push(marker(track[0], endIcon("起", "#2e7d32")));
    ends.push(marker(track[track.length - 1], endIcon("终", "#c62828")));
  }

  // The page's functions keep what they do; the markers follow them.
  var pageShowTrace = showBaiduTrace;
  showBaiduTrace = function (longitude, latitude, course) {
    var before = traceEnd;
    var result = pageShowTrace.call(this, longitude, latitude);
    placeVehicle(before, course === undefined || course === "" ? NaN : Number(course));
    if (followPending) {
      followPending = false;
      showFollowing(false);
      map.centerAndZoom(positions[positions.length - 1], FOLLOW_ZOOM);
    }
    return result;
  };
  var pageShowAll = showAllBaiduTrace;
  showAllBaiduTrace = function () {
    // Placed before the page's alert, so they are on the map while it is open.
    var track = loaded;
    if (track.length > 0) {
      if (vehicle) {
        vehicle.marker.remove();
        vehicle = null;
      }
      placeEnds(track);
    }
    var before = curve.length;
    var result = pageShowAll.apply(this, arguments);
    // The lines of this whole track, which showWholeTrack styles and fits.
    wholeLines = curve.slice(before);
    return result;
  };
  var pageReset = resetBaiduTrace;
  resetBaiduTrace = function () {
    var result = pageReset.apply(this, arguments);
    wholeLines = [];
    removeMarkers();
    followPending = false;
    showFollowing(false);
    return result;
  };

  // ---- follow and fit ------------------------------------------------------

  function showFollowing(on) {
    if (buttons.follow) {
      buttons.follow.classList.toggle("wayloom-on", on);
      buttons.follow.setAttribute("aria-pressed", on ? "true" : "false");
    }
  }

  function follow() {
    if (positions.length > 0) {
      map.centerAndZoom(positions[positions.length - 1], FOLLOW_ZOOM);
      followPending = false;
      showFollowing(false);
    } else {
      // The next point of the trace is shown at street level.
      followPending = true;
      showFollowing(true);
    }
  }

  // Every point of every line drawn (as the user may have dragged them), and
  // the trip's overview line.
  function drawnBounds() {
    var bounds = L.latLngBounds([]);
    function add(points) {
      for (var i = 0; i < points.length; i++) {
        bounds.extend(L.latLng(points[i].lat, points[i].lng));
      }
    }
    curve.forEach(function (line) { add(line.getPath()); });
    if (typeof tripLine !== "undefined" && tripLine) {
      add(tripLine.getPath());
    }
    return bounds;
  }

  function fitAll() {
    var bounds = drawnBounds();
    if (!bounds.isValid()) {
      return false;
    }
    lmap.fitBounds(bounds, { padding: [24, 24], maxZoom: FOLLOW_ZOOM, animate: false });
    return true;
  }

  var TraceButtons = L.Control.extend({
    options: { position: "topleft" },
    onAdd: function () {
      var box = L.DomUtil.create("div", "leaflet-bar wayloom-trace-buttons");
      [["follow", "跟随", "跟随车辆：放大到街道", follow], ["all", "全部", "显示整条轨迹", fitAll]].forEach(function (b) {
        var a = L.DomUtil.create("a", "wayloom-" + b[0], box);
        a.href = "#";
        a.textContent = b[1];
        a.title = b[2];
        a.setAttribute("role", "button");
        a.style.width = "auto";
        a.style.padding = "0 6px";
        a.style.fontSize = "13px";
        L.DomEvent.on(a, "click", function (e) {
          L.DomEvent.stop(e);
          b[3]();
        });
        buttons[b[0]] = a;
      });
      L.DomEvent.disableClickPropagation(box);
      return box;
    }
  });
  new TraceButtons().addTo(lmap);

  // ---- the whole track: its colour, its view, a click on it -----------------

  function boundsOf(lines) {
    var bounds = L.latLngBounds([]);
    lines.forEach(function (line) {
      line.getPath().forEach(function (p) { bounds.extend(L.latLng(p.lat, p.lng)); });
    });
    return bounds;
  }

  // The lines of the last whole track in their own colour, not editable (a
  // click on them seeks), and the whole of them in view. The number of
  // points in view.
  function showWholeTrack() {
    var n = 0;
    wholeLines.forEach(function (line) {
      line.disableEditing();
      line.setStrokeColor(WHOLE_STYLE.color);
      line.setStrokeWeight(WHOLE_STYLE.weight);
      line.setStrokeOpacity(WHOLE_STYLE.opacity);
      n += line.getPath().length;
    });
    var bounds = boundsOf(wholeLines);
    if (bounds.isValid()) {
      lmap.fitBounds(bounds, { padding: [24, 24], maxZoom: FOLLOW_ZOOM, animate: false });
    }
    return n;
  }

  // The inhabited world in view, zooming out past the page's smallest zoom
  // if the map is too small for it at that zoom.
  function showWorld() {
    var world = L.latLngBounds([[-56, -170], [72, 180]]);
    var least = lmap.getMinZoom();
    lmap.setMinZoom(0); // getBoundsZoom answers within the zoom limits
    var z = lmap.getBoundsZoom(world, false);
    lmap.setMinZoom(Math.min(least, z));
    lmap.setView(world.getCenter(), z, { animate: false });
    return lmap.getZoom();
  }

  // The point of the whole track's lines (or the trip's) nearest to a
  // container pixel, within a few pixels of the line drawn; null if none.
  var HIT_PX = 8;
  function trackPointNear(at) {
    var lines = wholeLines.slice(0);
    if (typeof tripLine !== "undefined" && tripLine) {
      lines.push(tripLine);
    }
    var best = null;
    lines.forEach(function (line) {
      var path = line.getPath();
      var px = path.map(function (p) { return lmap.latLngToContainerPoint(L.latLng(p.lat, p.lng)); });
      for (var i = 0; i < px.length; i++) {
        var d = i + 1 < px.length ? L.LineUtil.pointToSegmentDistance(at, px[i], px[i + 1])
                                  : at.distanceTo(px[i]);
        if (d > HIT_PX) {
          continue;
        }
        // The nearer end of the segment hit: a fix of the track.
        var j = i + 1 < px.length && at.distanceTo(px[i + 1]) < at.distanceTo(px[i]) ? i + 1 : i;
        var dj = at.distanceTo(px[j]);
        if (!best || d < best.d || (d === best.d && dj < best.dj)) {
          best = { d: d, dj: dj, point: path[j] };
        }
      }
    });
    return best ? best.point : null;
  }

  // A click (not the end of a drag) on the whole track goes to the window,
  // which seeks to that fix's moment.
  var press = null;
  container.addEventListener("mousedown", function (e) {
    press = { x: e.clientX, y: e.clientY };
  }, true);
  container.addEventListener("click", function (e) {
    var from = press;
    press = null;
    if (!from || Math.abs(e.clientX - from.x) > 4 || Math.abs(e.clientY - from.y) > 4) {
      return;
    }
    if (e.target && e.target.closest && e.target.closest(".leaflet-control")) {
      return;
    }
    var p = trackPointNear(lmap.mouseEventToContainerPoint(e));
    if (!p) {
      return;
    }
    lastTrackClick = { lng: p.lng, lat: p.lat };
    var post = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.program;
    if (post) {
      post.postMessage("trackClick " + p.lng + " " + p.lat);
    }
  }, true);

  // ---- the failed-tiles note -----------------------------------------------

  note = L.DomUtil.create("div", "wayloom-tile-note", container);
  note.textContent = "地图图块无法加载";
  note.setAttribute("role", "status");
  // Below the row of the zoom and map-type controls, so that a narrow map
  // never puts it over them.
  note.style.cssText = "position:absolute;z-index:1000;left:50%;top:52px;transform:translateX(-50%);" +
    "padding:3px 10px;border-radius:4px;background:rgba(255,255,255,0.9);color:#8a1c1c;" +
    "font:13px sans-serif;box-shadow:0 1px 4px rgba(0,0,0,0.3);pointer-events:none;display:none;" +
    // One line in any language: as wide as the map allows, cut at its end
    // only where the map is narrower than the note.
    "white-space:nowrap;max-width:calc(100% - 16px);overflow:hidden;text-overflow:ellipsis;" +
    "box-sizing:border-box";

  function showNote(on) {
    noteShown = on;
    note.style.display = on ? "block" : "none";
  }

  function watchTiles(layer) {
    if (!(layer instanceof L.TileLayer) || layer._wayloomWatched) {
      return;
    }
    layer._wayloomWatched = true;
    var errorUrl = layer.options.errorTileUrl;
    layer.on("tileerror", function () { showNote(true); });
    layer.on("tileload", function (e) {
      // The stand-in of a tile that failed loads too: it is no tile.
      if (e.tile && e.tile.getAttribute("src") !== errorUrl) {
        showNote(false);
      }
    });
    layer.on("remove", function () { showNote(false); });
    // Tiles that failed before this script ran.
    for (var key in layer._tiles) {
      var t = layer._tiles[key];
      if (t.loaded && t.el && t.el.getAttribute("src") === errorUrl) {
        showNote(true);
      }
    }
  }
  lmap.eachLayer(watchTiles);
  lmap.on("layeradd", function (e) { watchTiles(e.layer); });

  // ---- credits beside the scale bar, tips inside the map -------------------

  // The scale bar is at most 120 pixels long (the library's ScaleControl);
  // the credits keep to the rest of the map's width, which the page's
  // window gives (the map fills it), so they need no script on a resize.
  var SCALE_MAX_WIDTH = 120;
  function fitCredits() {
    var credits = container.querySelector(".leaflet-control-attribution");
    var scale = container.querySelector(".leaflet-control-scale");
    if (!credits) {
      return;
    }
    var box = container.getBoundingClientRect();
    var left = scale ? scale.getBoundingClientRect().left - box.left + SCALE_MAX_WIDTH : 0;
    var outside = Math.max(0, window.innerWidth - box.width);
    credits.style.maxWidth = "calc(100vw - " + Math.ceil(left + outside + 8) + "px)";
    credits.style.overflow = "hidden";
    credits.style.whiteSpace = "nowrap";
    credits.style.textOverflow = "ellipsis";
    credits.style.boxSizing = "border-box";
    credits.title = credits.textContent;
  }
  lmap.on("layeradd layerremove", fitCredits);
  fitCredits();

  var tip = L.DomUtil.create("div", "wayloom-tip", container);
  tip.style.cssText = "position:absolute;z-index:1100;display:none;pointer-events:none;max-width:80%;" +
    "padding:2px 6px;border-radius:3px;background:rgba(40,40,40,0.92);color:#fff;font:12px sans-serif;" +
    "white-space:nowrap;overflow:hidden;text-overflow:ellipsis";
  var tipFor = null;

  function showTip(el) {
    var text = el.getAttribute("data-wayloom-tip");
    if (!text) {
      return;
    }
    tipFor = el;
    tip.textContent = text;
    tip.style.display = "block";
    var box = container.getBoundingClientRect();
    var r = el.getBoundingClientRect();
    var w = tip.offsetWidth, h = tip.offsetHeight;
    var x = r.left - box.left + r.width / 2 - w / 2;
    var y = r.bottom - box.top + 4;
    if (y + h > box.height - 2) {
      y = r.top - box.top - h - 4;
    }
    x = Math.max(2, Math.min(x, box.width - w - 2));
    y = Math.max(2, Math.min(y, box.height - h - 2));
    tip.style.left = Math.round(x) + "px";
    tip.style.top = Math.round(y) + "px";
  }

  function hideTip() {
    tipFor = null;
    tip.style.display = "none";
  }

  // The browser's own tip would show a title; ours shows it in the map.
  container.addEventListener("mouseover", function (e) {
    var el = e.target && e.target.closest ? e.target.closest("[title], [data-wayloom-tip]") : null;
    if (!el || !container.contains(el)) {
      return;
    }
    if (el.hasAttribute("title")) {
      el.setAttribute("data-wayloom-tip", el.getAttribute("title"));
      el.removeAttribute("title");
    }
    if (el !== tipFor) {
      showTip(el);
    }
  }, true);
  container.addEventListener("mouseout", function (e) {
    if (tipFor && (!e.relatedTarget || !tipFor.contains(e.relatedTarget))) {
      hideTip();
    }
  }, true);
  container.addEventListener("mousedown", hideTip, true);

  return {
    follow: follow,
    // The next point is shown at street level, once.
    followNext: function () {
      followPending = true;
      showFollowing(true);
    },
    fitAll: fitAll,
    showWholeTrack: showWholeTrack,
    showWorld: showWorld,
    state: function () {
      function at(m) {
        var p = m.getLatLng();
        return { lng: p.lng, lat: p.lat };
      }
      return {
        vehicle: vehicle ? { lng: at(vehicle.marker).lng, lat: at(vehicle.marker).lat, heading: vehicle.heading } : null,
        start: ends.length ? at(ends[0]) : null,
        end: ends.length ? at(ends[1]) : null,
        followPending: followPending,
        note: noteShown,
        whole: wholeLines.map(function (l) {
          return { points: l.getPath().length, colour: l.getStrokeColor(), editing: l.isEditing() };
        }),
        trackClick: lastTrackClick
      };
    }
  };
})();

// A playback starts: its first point is shown at street level, once; after
// that the user's zoom stands.
function followBaiduTrace() {
  traceView.followNext();
}

// The whole track just drawn by showAllBaiduTrace in its own colour and in
// view; the number of its points.
function showWholeTrack() {
  return traceView.showWholeTrack();
}

// Nothing to show yet: the world in view; the zoom level used.
function showWorld() {
  return traceView.showWorld();
}

// The last place the trace reached, from an earlier run: at street level over
// tiles, and at a zoom where the world outline shows coasts and borders when
// there are no tiles (street level would be an empty square). The zoom used.
function showLastPlace(longitude, latitude) {
  var z = BMAP_DEPLOYMENT.tileUrl ? 14 : 7;
  map.centerAndZoom(new BMap.Point(Number(longitude), Number(latitude)), z);
  return z;
}
