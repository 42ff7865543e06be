// The built-in world outline: the country shapes drawn as tiles under the
// map's tiles, so the map is never blank when no tile service can be reached.
(function (B) {
  "use strict";
  var S = B._shared;
  var BORDER_COLOR = S.BORDER_COLOR, LAND_COLOR = S.LAND_COLOR, SEA_COLOR = S.SEA_COLOR,
      lazyClass = S.lazyClass;

  // ---- Layers: the world outline and the tiles -----------------------------

  // The world outline, projected once to pixels of zoom level 0 (a 256-pixel
  // world), with a bounding box per polygon and per border line, so that a
  // tile draws only what crosses it.
  var worldCache = null;
  function worldOutline() {
    if (worldCache !== null) {
      return worldCache;
    }
    worldCache = { polygons: [], borders: [] };
    if (typeof topojson === "undefined" || typeof WAYLOOM_WORLD_110M === "undefined") {
      return worldCache;
    }
    var w = WAYLOOM_WORLD_110M;
    var MAX_LAT = 85.0511287798;
    function project(c) {
      var lat = Math.max(-MAX_LAT, Math.min(MAX_LAT, c[1]));
      var p = L.CRS.EPSG3857.latLngToPoint(L.latLng(lat, c[0]), 0);
      return [p.x, p.y];
    }
    // A shape that crosses the 180th meridian (Fiji, Chukotka) is made
    // continuous, running past the world's edge, and then added once more
    // shifted by a world's width, so that it shows on both sides.
    function addShapes(list, lines) {
      var box = [Infinity, Infinity, -Infinity, -Infinity];
      var rings = lines.map(function (line) {
        var prev = null;
        return line.map(function (c) {
          var p = project(c);
          if (prev) {
            while (p[0] - prev[0] > 128) { p[0] -= 256; }
            while (prev[0] - p[0] > 128) { p[0] += 256; }
          }
          prev = p;
          box[0] = Math.min(box[0], p[0]); box[1] = Math.min(box[1], p[1]);
          box[2] = Math.max(box[2], p[0]); box[3] = Math.max(box[3], p[1]);
          return p;
        });
      });
      list.push({ rings: rings, box: box });
      var shift = box[2] > 256 ? -256 : box[0] < 0 ? 256 : 0;
      if (shift !== 0) {
        list.push({
          rings: rings.map(function (r) { return r.map(function (p) { return [p[0] + shift, p[1]]; }); }),
          box: [box[0] + shift, box[1], box[2] + shift, box[3]]
        });
      }
    }
    function addGeometry(g) {
      if (g.type === "Polygon") {
        addShapes(worldCache.polygons, g.coordinates);
      } else if (g.type === "MultiPolygon") {
        g.coordinates.forEach(function (poly) { addShapes(worldCache.polygons, poly); });
      }
    }
    var land = topojson.feature(w, w.objects.land);
    (land.features || [land]).forEach(function (f) { addGeometry(f.geometry); });
    var mesh = topojson.mesh(w, w.objects.countries, function (a, b) { return a !== b; });
    mesh.coordinates.forEach(function (line) { addShapes(worldCache.borders, [line]); });
    return worldCache;
  }

  // Tiles drawn from the outline: land filled, coasts and borders stroked, sea
  // left clear for the map's background colour. Tiles are kept while the map
  // pans, so moving the map costs nothing here.
  var OutlineTiles = lazyClass(function () { return L.GridLayer.extend({
    createTile: function (coords) {
      var size = this.getTileSize();
      var tile = document.createElement("canvas");
      var ratio = window.devicePixelRatio || 1;  // sharp on high-density screens
      tile.width = size.x * ratio;
      tile.height = size.y * ratio;
      var ctx = tile.getContext("2d");
      ctx.scale(ratio, ratio);
      var scale = Math.pow(2, coords.z) * size.x / 256;
      var ox = coords.x * size.x;
      var oy = coords.y * size.y;
      var pad = 2 / scale;
      var view = [ox / scale - pad, oy / scale - pad, (ox + size.x) / scale + pad, (oy + size.y) / scale + pad];
      function crosses(box) {
        return box[0] <= view[2] && box[2] >= view[0] && box[1] <= view[3] && box[3] >= view[1];
      }
      function trace(rings, close) {
        rings.forEach(function (ring) {
          for (var i = 0; i < ring.length; i++) {
            var x = ring[i][0] * scale - ox;
            var y = ring[i][1] * scale - oy;
            if (i === 0) {
              ctx.moveTo(x, y);
            } else {
              ctx.lineTo(x, y);
            }
          }
          if (close) {
            ctx.closePath();
          }
        });
      }
      var world = worldOutline();
      ctx.fillStyle = LAND_COLOR;
      ctx.strokeStyle = BORDER_COLOR;
      ctx.lineWidth = 1;
      world.polygons.forEach(function (poly) {
        if (crosses(poly.box)) {
          ctx.beginPath();
          trace(poly.rings, true);
          ctx.fill("evenodd");
          ctx.stroke();
        }
      });
      ctx.setLineDash([4, 3]);
      ctx.beginPath();
      world.borders.forEach(function (line) {
        if (crosses(line.box)) {
          trace(line.rings, false);
        }
      });
      ctx.stroke();
      return tile;
    }
  }); });

  // Puts the outline in a pane of its own, below the tiles (Leaflet's tile pane is 200).
  function addOutline(lmap) {
    var pane = lmap.createPane("bmapOutline");
    pane.style.zIndex = 150;
    pane.style.pointerEvents = "none";
    lmap.getContainer().style.background = SEA_COLOR;
    var Made = OutlineTiles();
    return new Made({ pane: "bmapOutline", updateWhenIdle: false, keepBuffer: 4 }).addTo(lmap);
  }

  S.addOutline = addOutline;
})(BMap);
