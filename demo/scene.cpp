// The greeting card's scene.
