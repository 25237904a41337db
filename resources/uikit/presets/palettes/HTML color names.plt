<?xml version="1.0" encoding="UTF-8"?>
<palette number="1">
    <name>HTML color names</name>
    <author/>
    <description>CSS 1–2.0 / HTML 3.2–4 / VGA color names.</description>
    <color>
        <name>White</name>
        <value>rgb = (255,255,255,255)</value>
    </color>
    <color>
        <name>Silver</name>
        <value>rgb = (192,192,192,255)</value>
    </color>
    <color>
        <name>Gray</name>
        <value>rgb = (128,128,128,255)</value>
    </color>
    <color>
        <name>Black</name>
        <value>rgb = (0,0,0,255)</value>
    </color>
    <color>
        <name>Red</name>
        <value>rgb = (255,0,0,255)</value>
    </color>
    <color>
        <name>Maroon</name>
        <value>rgb = (128,0,0,255)</value>
    </color>
    <color>
        <name>Yellow</name>
        <value>rgb = (255,255,0,255)</value>
    </color>
    <color>
        <name>Olive</name>
        <value>rgb = (128,128,0,255)</value>
    </color>
    <color>
        <name>Lime</name>
        <value>rgb = (0,255,0,255)</value>
    </color>
    <color>
        <name>Green</name>
        <value>rgb = (0,128,0,255)</value>
    </color>
    <color>
        <name>Aqua</name>
        <value>rgb = (0,255,255,255)</value>
    </color>
    <color>
        <name>Teal</name>
        <value>rgb = (0,128,128,255)</value>
    </color>
    <color>
        <name>Blue</name>
        <value>rgb = (0,0,255,255)</value>
    </color>
    <color>
        <name>Navy</name>
        <value>rgb = (0,0,128,255)</value>
    </color>
    <color>
        <name>Fuchsia</name>
        <value>rgb = (255,0,255,255)</value>
    </color>
    <color>
        <name>Purple</name>
        <value>rgb = (128,0,128,255)</value>
    </color>
</palette>
