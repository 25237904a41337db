<?xml version="1.0" encoding="UTF-8"?>
<palette number="0">
    <name>X11 color names</name>
    <author/>
    <description>The web's "X11 colors", as CSS3 names them.</description>
    <group>
        <name>Pink colors</name>
    </group>
    <color>
        <name>Pink</name>
        <value>rgb = (255,192,203,255)</value>
    </color>
    <color>
        <name>LightPink</name>
        <value>rgb = (255,182,193,255)</value>
    </color>
    <color>
        <name>HotPink</name>
        <value>rgb = (255,105,180,255)</value>
    </color>
    <color>
        <name>DeepPink</name>
        <value>rgb = (255,20,147,255)</value>
    </color>
    <color>
        <name>PaleVioletRed</name>
        <value>rgb = (219,112,147,255)</value>
    </color>
    <color>
        <name>MediumVioletRed</name>
        <value>rgb = (199,21,133,255)</value>
    </color>
    <group>
        <name>Red colors</name>
    </group>
    <color>
        <name>LightSalmon</name>
        <value>rgb = (255,160,122,255)</value>
    </color>
    <color>
        <name>Salmon</name>
        <value>rgb = (250,128,114,255)</value>
    </color>
    <color>
        <name>DarkSalmon</name>
        <value>rgb = (233,150,122,255)</value>
    </color>
    <color>
        <name>LightCoral</name>
        <value>rgb = (240,128,128,255)</value>
    </color>
    <color>
        <name>IndianRed</name>
        <value>rgb = (205,92,92,255)</value>
    </color>
    <color>
        <name>Crimson</name>
        <value>rgb = (220,20,60,255)</value>
    </color>
    <color>
        <name>FireBrick</name>
        <value>rgb = (178,34,34,255)</value>
    </color>
    <color>
        <name>DarkRed</name>
        <value>rgb = (139,0,0,255)</value>
    </color>
    <color>
        <name>Red</name>
        <value>rgb = (255,0,0,255)</value>
    </color>
    <group>
        <name>Orange colors</name>
    </group>
    <color>
        <name>OrangeRed</name>
        <value>rgb = (255,69,0,255)</value>
    </color>
    <color>
        <name>Tomato</name>
        <value>rgb = (255,99,71,255)</value>
    </color>
    <color>
        <name>Coral</name>
        <value>rgb = (255,127,80,255)</value>
    </color>
    <color>
        <name>DarkOrange</name>
        <value>rgb = (255,140,0,255)</value>
    </color>
    <color>
        <name>Orange</name>
        <value>rgb = (255,165,0,255)</value>
    </color>
    <color>
        <name>Gold</name>
        <value>rgb = (255,215,0,255)</value>
    </color>
    <group>
        <name>Yellow colors</name>
    </group>
    <color>
        <name>Yellow</name>
        <value>rgb = (255,255,0,255)</value>
    </color>
    <color>
        <name>LightYellow</name>
        <value>rgb = (255,255,224,255)</value>
    </color>
    <color>
        <name>LemonChiffon</name>
        <value>rgb = (255,250,205,255)</value>
    </color>
    <color>
        <name>LightGoldenrodYellow</name>
        <value>rgb = (250,250,210,255)</value>
    </color>
    <color>
        <name>PapayaWhip</name>
        <value>rgb = (255,239,213,255)</value>
    </color>
    <color>
        <name>Moccasin</name>
        <value>rgb = (255,228,181,255)</value>
    </color>
    <color>
        <name>PeachPuff</name>
        <value>rgb = (255,218,185,255)</value>
    </color>
    <color>
        <name>PaleGoldenrod</name>
        <value>rgb = (238,232,170,255)</value>
    </color>
    <color>
        <name>Khaki</name>
        <value>rgb = (240,230,140,255)</value>
    </color>
    <color>
        <name>DarkKhaki</name>
        <value>rgb = (189,183,107,255)</value>
    </color>
    <group>
        <name>Brown colors</name>
    </group>
    <color>
        <name>Cornsilk</name>
        <value>rgb = (255,248,220,255)</value>
    </color>
    <color>
        <name>BlanchedAlmond</name>
        <value>rgb = (255,235,205,255)</value>
    </color>
    <color>
        <name>Bisque</name>
        <value>rgb = (255,228,196,255)</value>
    </color>
    <color>
        <name>NavajoWhite</name>
        <value>rgb = (255,222,173,255)</value>
    </color>
    <color>
        <name>Wheat</name>
        <value>rgb = (245,222,179,255)</value>
    </color>
    <color>
        <name>BurlyWood</name>
        <value>rgb = (222,184,135,255)</value>
    </color>
    <color>
        <name>Tan</name>
        <value>rgb = (210,180,140,255)</value>
    </color>
    <color>
        <name>RosyBrown</name>
        <value>rgb = (188,143,143,255)</value>
    </color>
    <color>
        <name>SandyBrown</name>
        <value>rgb = (244,164,96,255)</value>
    </color>
    <color>
        <name>Goldenrod</name>
        <value>rgb = (218,165,32,255)</value>
    </color>
    <color>
        <name>DarkGoldenrod</name>
        <value>rgb = (184,134,11,255)</value>
    </color>
    <color>
        <name>Peru</name>
        <value>rgb = (205,133,63,255)</value>
    </color>
    <color>
        <name>Chocolate</name>
        <value>rgb = (210,105,30,255)</value>
    </color>
    <color>
        <name>SaddleBrown</name>
        <value>rgb = (139,69,19,255)</value>
    </color>
    <color>
        <name>Sienna</name>
        <value>rgb = (160,82,45,255)</value>
    </color>
    <color>
        <name>Brown</name>
        <value>rgb = (165,42,42,255)</value>
    </color>
    <color>
        <name>Maroon</name>
        <value>rgb = (128,0,0,255)</value>
    </color>
    <group>
        <name>Green colors</name>
    </group>
    <color>
        <name>DarkOliveGreen</name>
        <value>rgb = (85,107,47,255)</value>
    </color>
    <color>
        <name>Olive</name>
        <value>rgb = (128,128,0,255)</value>
    </color>
    <color>
        <name>OliveDrab</name>
        <value>rgb = (107,142,35,255)</value>
    </color>
    <color>
        <name>YellowGreen</name>
        <value>rgb = (154,205,50,255)</value>
    </color>
    <color>
        <name>LimeGreen</name>
        <value>rgb = (50,205,50,255)</value>
    </color>
    <color>
        <name>Lime</name>
        <value>rgb = (0,255,0,255)</value>
    </color>
    <color>
        <name>LawnGreen</name>
        <value>rgb = (124,252,0,255)</value>
    </color>
    <color>
        <name>Chartreuse</name>
        <value>rgb = (127,255,0,255)</value>
    </color>
    <color>
        <name>GreenYellow</name>
        <value>rgb = (173,255,47,255)</value>
    </color>
    <color>
        <name>SpringGreen</name>
        <value>rgb = (0,255,127,255)</value>
    </color>
    <color>
        <name>MediumSpringGreen</name>
        <value>rgb = (0,250,154,255)</value>
    </color>
    <color>
        <name>LightGreen</name>
        <value>rgb = (144,238,144,255)</value>
    </color>
    <color>
        <name>PaleGreen</name>
        <value>rgb = (152,251,152,255)</value>
    </color>
    <color>
        <name>DarkSeaGreen</name>
        <value>rgb = (143,188,143,255)</value>
    </color>
    <color>
        <name>MediumSeaGreen</name>
        <value>rgb = (60,179,113,255)</value>
    </color>
    <color>
        <name>SeaGreen</name>
        <value>rgb = (46,139,87,255)</value>
    </color>
    <color>
        <name>ForestGreen</name>
        <value>rgb = (34,139,34,255)</value>
    </color>
    <color>
        <name>Green</name>
        <value>rgb = (0,128,0,255)</value>
    </color>
    <color>
        <name>DarkGreen</name>
        <value>rgb = (0,100,0,255)</value>
    </color>
    <group>
        <name>Cyan colors</name>
    </group>
    <color>
        <name>MediumAquamarine</name>
        <value>rgb = (102,205,170,255)</value>
    </color>
    <color>
        <name>Aqua</name>
        <value>rgb = (0,255,255,255)</value>
    </color>
    <color>
        <name>Cyan</name>
        <value>rgb = (0,255,255,255)</value>
    </color>
    <color>
        <name>LightCyan</name>
        <value>rgb = (224,255,255,255)</value>
    </color>
    <color>
        <name>PaleTurquoise</name>
        <value>rgb = (175,238,238,255)</value>
    </color>
    <color>
        <name>Aquamarine</name>
        <value>rgb = (127,255,212,255)</value>
    </color>
    <color>
        <name>Turquoise</name>
        <value>rgb = (64,224,208,255)</value>
    </color>
    <color>
        <name>MediumTurquoise</name>
        <value>rgb = (72,209,204,255)</value>
    </color>
    <color>
        <name>DarkTurquoise</name>
        <value>rgb = (0,206,209,255)</value>
    </color>
    <color>
        <name>LightSeaGreen</name>
        <value>rgb = (32,178,170,255)</value>
    </color>
    <color>
        <name>CadetBlue</name>
        <value>rgb = (95,158,160,255)</value>
    </color>
    <color>
        <name>DarkCyan</name>
        <value>rgb = (0,139,139,255)</value>
    </color>
    <color>
        <name>Teal</name>
        <value>rgb = (0,128,128,255)</value>
    </color>
    <group>
        <name>Blue colors</name>
    </group>
    <color>
        <name>LightSteelBlue</name>
        <value>rgb = (176,196,222,255)</value>
    </color>
    <color>
        <name>PowderBlue</name>
        <value>rgb = (176,224,230,255)</value>
    </color>
    <color>
        <name>LightBlue</name>
        <value>rgb = (173,216,230,255)</value>
    </color>
    <color>
        <name>SkyBlue</name>
        <value>rgb = (135,206,235,255)</value>
    </color>
    <color>
        <name>LightSkyBlue</name>
        <value>rgb = (135,206,250,255)</value>
    </color>
    <color>
        <name>DeepSkyBlue</name>
        <value>rgb = (0,191,255,255)</value>
    </color>
    <color>
        <name>DodgerBlue</name>
        <value>rgb = (30,144,255,255)</value>
    </color>
    <color>
        <name>CornflowerBlue</name>
        <value>rgb = (100,149,237,255)</value>
    </color>
    <color>
        <name>SteelBlue</name>
        <value>rgb = (70,130,180,255)</value>
    </color>
    <color>
        <name>RoyalBlue</name>
        <value>rgb = (65,105,225,255)</value>
    </color>
    <color>
        <name>Blue</name>
        <value>rgb = (0,0,255,255)</value>
    </color>
    <color>
        <name>MediumBlue</name>
        <value>rgb = (0,0,205,255)</value>
    </color>
    <color>
        <name>DarkBlue</name>
        <value>rgb = (0,0,139,255)</value>
    </color>
    <color>
        <name>Navy</name>
        <value>rgb = (0,0,128,255)</value>
    </color>
    <color>
        <name>MidnightBlue</name>
        <value>rgb = (25,25,112,255)</value>
    </color>
    <group>
        <name>Purple colors</name>
    </group>
    <color>
        <name>Lavender</name>
        <value>rgb = (230,230,250,255)</value>
    </color>
    <color>
        <name>Thistle</name>
        <value>rgb = (216,191,216,255)</value>
    </color>
    <color>
        <name>Plum</name>
        <value>rgb = (221,160,221,255)</value>
    </color>
    <color>
        <name>Violet</name>
        <value>rgb = (238,130,238,255)</value>
    </color>
    <color>
        <name>Orchid</name>
        <value>rgb = (218,112,214,255)</value>
    </color>
    <color>
        <name>Fuchsia</name>
        <value>rgb = (255,0,255,255)</value>
    </color>
    <color>
        <name>Magenta</name>
        <value>rgb = (255,0,255,255)</value>
    </color>
    <color>
        <name>MediumOrchid</name>
        <value>rgb = (186,85,211,255)</value>
    </color>
    <color>
        <name>MediumPurple</name>
        <value>rgb = (147,112,219,255)</value>
    </color>
    <color>
        <name>BlueViolet</name>
        <value>rgb = (138,43,226,255)</value>
    </color>
    <color>
        <name>DarkViolet</name>
        <value>rgb = (148,0,211,255)</value>
    </color>
    <color>
        <name>DarkOrchid</name>
        <value>rgb = (153,50,204,255)</value>
    </color>
    <color>
        <name>DarkMagenta</name>
        <value>rgb = (139,0,139,255)</value>
    </color>
    <color>
        <name>Purple</name>
        <value>rgb = (128,0,128,255)</value>
    </color>
    <color>
        <name>Indigo</name>
        <value>rgb = (75,0,130,255)</value>
    </color>
    <color>
        <name>DarkSlateBlue</name>
        <value>rgb = (72,61,139,255)</value>
    </color>
    <color>
        <name>SlateBlue</name>
        <value>rgb = (106,90,205,255)</value>
    </color>
    <color>
        <name>MediumSlateBlue</name>
        <value>rgb = (123,104,238,255)</value>
    </color>
    <group>
        <name>White/Gray/Black colors</name>
    </group>
    <color>
        <name>White</name>
        <value>rgb = (255,255,255,255)</value>
    </color>
    <color>
        <name>Snow</name>
        <value>rgb = (255,250,250,255)</value>
    </color>
    <color>
        <name>Honeydew</name>
        <value>rgb = (240,255,240,255)</value>
    </color>
    <color>
        <name>MintCream</name>
        <value>rgb = (245,255,250,255)</value>
    </color>
    <color>
        <name>Azure</name>
        <value>rgb = (240,255,255,255)</value>
    </color>
    <color>
        <name>AliceBlue</name>
        <value>rgb = (240,248,255,255)</value>
    </color>
    <color>
        <name>GhostWhite</name>
        <value>rgb = (248,248,255,255)</value>
    </color>
    <color>
        <name>WhiteSmoke</name>
        <value>rgb = (245,245,245,255)</value>
    </color>
    <color>
        <name>Seashell</name>
        <value>rgb = (255,245,238,255)</value>
    </color>
    <color>
        <name>Beige</name>
        <value>rgb = (245,245,220,255)</value>
    </color>
    <color>
        <name>OldLace</name>
        <value>rgb = (253,245,230,255)</value>
    </color>
    <color>
        <name>FloralWhite</name>
        <value>rgb = (255,250,240,255)</value>
    </color>
    <color>
        <name>Ivory</name>
        <value>rgb = (255,255,240,255)</value>
    </color>
    <color>
        <name>AntiqueWhite</name>
        <value>rgb = (250,235,215,255)</value>
    </color>
    <color>
        <name>Linen</name>
        <value>rgb = (250,240,230,255)</value>
    </color>
    <color>
        <name>LavenderBlush</name>
        <value>rgb = (255,240,245,255)</value>
    </color>
    <color>
        <name>MistyRose</name>
        <value>rgb = (255,228,225,255)</value>
    </color>
    <color>
        <name>Gainsboro</name>
        <value>rgb = (220,220,220,255)</value>
    </color>
    <color>
        <name>LightGray</name>
        <value>rgb = (211,211,211,255)</value>
    </color>
    <color>
        <name>Silver</name>
        <value>rgb = (192,192,192,255)</value>
    </color>
    <color>
        <name>DarkGray</name>
        <value>rgb = (169,169,169,255)</value>
    </color>
    <color>
        <name>Gray</name>
        <value>rgb = (128,128,128,255)</value>
    </color>
    <color>
        <name>DimGray</name>
        <value>rgb = (105,105,105,255)</value>
    </color>
    <color>
        <name>LightSlateGray</name>
        <value>rgb = (119,136,153,255)</value>
    </color>
    <color>
        <name>SlateGray</name>
        <value>rgb = (112,128,144,255)</value>
    </color>
    <color>
        <name>DarkSlateGray</name>
        <value>rgb = (47,79,79,255)</value>
    </color>
    <color>
        <name>Black</name>
        <value>rgb = (0,0,0,255)</value>
    </color>
</palette>
