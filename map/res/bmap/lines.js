// The Leaflet layers our lines are drawn with: a polyline without listeners of
// its own and an SVG renderer that leaves the lines alone while the map pans.
(function (B) {
  "use strict";
  var S = B._shared;
  var lazyClass = S.lazyClass;

  // An SVG renderer that draws twice the view's size around it and, while the
  // view stays inside what it drew, leaves every line alone when the map pans.
  // A played track centres the map on every point; without this each point
  // would redraw every segment drawn before it.
  // A Leaflet polyline without map listeners of its own: its renderer already
  // projects and resets every path it holds on zoom and view reset, and a
  // listener per path would make adding each one of a long played track cost
  // more than the one before (Leaflet looks through the listeners on adding).
  var TraceLine = lazyClass(function () { return L.Polyline.extend({
    getEvents: function () { return {}; }
  }); });

  var LazySVG = lazyClass(function () { return L.SVG.extend({
    options: { padding: 1 },
    _update: function () {
      var map = this._map;
      if (this._bounds && !map._animatingZoom && this._zoom === map.getZoom() &&
          this._origin && this._origin.equals(map.getPixelOrigin()) &&
          this._size && this._size.equals(map.getSize())) {
        var view = L.bounds(map.containerPointToLayerPoint([0, 0]),
                            map.containerPointToLayerPoint(map.getSize()));
        if (this._bounds.contains(view)) {
          return;
        }
      }
      L.SVG.prototype._update.call(this);
      this._origin = map.getPixelOrigin();
      this._size = map.getSize();
    }
  }); });

  S.TraceLine = TraceLine;
  S.LazySVG = LazySVG;
})(BMap);
