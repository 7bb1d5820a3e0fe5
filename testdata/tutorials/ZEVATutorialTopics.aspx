<html>
<head><title>ZEVA Tutorial Topics</title></head>
<body>
<h1>ZEVA Tutorials</h1>
<table id="Basics" border="1">
<tr><td>Tutorial</td><td>Size</td></tr>
<tr><td><A HREF="basics/start.htm">Getting Started</A></td><td>1,250.5</td></tr>
<tr><td><a Href="x.htm">Opening a Portfolio</a></td><td>12</td></tr>
<tr><td><A HREF="basics/empty.htm">Not Yet Recorded</A></td><td>0</td></tr>
</table>
<table id="News">
<tr><td>Title</td><td>Size</td></tr>
<tr><td><A HREF="news.htm">Release Notes</A></td><td>5</td></tr>
</table>
<table id="Charts">
<tr><td>Tutorial</td><td>Size</td></tr>
<tr><td><A HREF="charts/first.htm">Reading the Charts</A></td><td>300</td></tr>
</table>
<table id="Basics">
<tr><td>Tutorial</td><td>Size</td></tr>
<tr><td><A HREF="basics/more.htm">More Basics</A></td><td>45.25</td></tr>
</table>
</body>
</html>
